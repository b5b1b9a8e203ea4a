#include "setup/initialise.h"

#include <iterator>

#include "common/activity_record.h"
#include "common/failure_report.h"
#include "common/text_file.h"

namespace hg {

namespace {

// The control file's write has always been reported with its name misspelt.
constexpr StageText kStages[] = {
    {"ERROR OPENING TIMELOG.BBS", "timelog.bbs"}, {"ERROR OPENING TIMELOG.OLD", "timelog.old"},
    {"ERROR READING TIMELOG.BBS", "timelog.bbs"}, {"ERROR WRITING TIMELOG.OLD", "timelog.old"},
    {"ERROR OPENING LIMITS.OLD", "limits.old"},   {"ERROR OPENING LIMITS.CTL", "limits.ctl"},
    {"ERROR READING LIMITS.CTL", "limits.ctl"},   {"ERROR WRITING LIMITS.OLD", "limits.old"},
    {"ERROR OPENING HOURGATE.CTL", "hourgate.ctl"}, {"ERROR WRITING HOURGATES.CTL", "hourgate.ctl"},
};

const StageText& StageOf(int16_t stage) {
  const bool known = stage >= 1 && stage <= static_cast<int16_t>(std::size(kStages));
  return kStages[known ? stage - 1 : 0];
}

constexpr CopyStages kRecordCopyStages = {setup_stage::kOpenTimelogBbs, setup_stage::kOpenTimelogOld,
                                          setup_stage::kReadTimelogBbs, setup_stage::kWriteTimelogOld};

// Every line as read, each written with CR LF; no line is parsed.
void CopyLimits(FileTable& files, const SetupPaths& paths, int16_t& stage) {
  stage = setup_stage::kOpenLimitsOld;
  TextWriter& copy = OpenWrite(files, paths.limitsOld);
  stage = setup_stage::kOpenLimitsCtl;
  TextReader& limits = OpenRead(files, paths.limitsCtl);
  // The end test reads ahead in LIMITS.CTL, so it runs under the read stage too.
  for (stage = setup_stage::kReadLimitsCtl; !AtEnd(limits); stage = setup_stage::kReadLimitsCtl) {
    const std::string line = ReadLine(limits);
    stage = setup_stage::kWriteLimitsOld;
    WriteLine(copy, {line});
  }
  // Closing writes out what is buffered of LIMITS.OLD and puts it in place.
  stage = setup_stage::kWriteLimitsOld;
  CloseAll(files);
}

void WriteFirstControlFile(FileTable& files, const std::string& path, ControlSettings settings,
                           int16_t& stage) {
  settings.lastHour = 0;
  settings.periodIndex = 0;
  stage = setup_stage::kOpenControl;
  TextWriter& control = OpenWrite(files, path);
  stage = setup_stage::kWriteControl;
  WriteControlValues(control, settings);
  CloseAll(files);
}

}  // namespace

SetupPaths BuildSetupPaths(const std::string& raDirectory) {
  return SetupPaths{raDirectory + "limits.old", raDirectory + "limits.ctl", raDirectory + "timelog.old",
                    raDirectory + "timelog.bbs", raDirectory + "hourgate.ctl"};
}

void InitialiseFiles(FileTable& files, const std::string& raDirectory,
                     const ControlSettings& settings, int16_t& stage) {
  const SetupPaths paths = BuildSetupPaths(raDirectory);
  CopyActivityRecord(files, paths.timelogBbs, paths.timelogOld, stage, kRecordCopyStages);
  CopyLimits(files, paths, stage);
  WriteFirstControlFile(files, paths.control, settings, stage);
}

std::string_view SetupFailureMessage(int16_t stage) { return StageOf(stage).message; }

int HandleSetupFailure(Console& console, FileTable& files, int16_t stage, const std::string& raDirectory,
                       const Failure& failure) {
  ReportStageFailure(console, files, kSetupProgram, StageOf(stage), raDirectory, failure);
  return kSetupFailedStatus;
}

void ShowSetupComplete(Console& console) {
  ClearScreen(console);
  WriteLine(console, {" *** HOURGATE CONFIG COMPLETE ***"});
  WriteLine(console, {});
  WriteLine(console, {"Add The Cmd. HOURGATE Just Before ..RA.. "});
  WriteLine(console, {"Line in Your BBS Batch File. **NOT! ..RA -R..  LINE**"});
  WriteLine(console, {});
  WriteLine(console, {"PLACE HOURGATE.EXE IN THE RA DIR"});
}

}  // namespace hg
