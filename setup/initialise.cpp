#include "setup/initialise.h"

#include "common/activity_record.h"
#include "common/exit_status.h"
#include "common/failure_report.h"
#include "common/text_file.h"

namespace hg::setup {

namespace {

constexpr RecordCopyStages<SetupStage> kRecordCopyStages = {SetupStage::kOpenTimelogBbs, SetupStage::kOpenTimelogOld,
                                                             SetupStage::kReadTimelogBbs, SetupStage::kWriteTimelogOld};

// Every line as read, each written with CR LF; no line is parsed.
void CopyLimits(SetupWork& work, const SetupPaths& paths) {
  TextWriter& copy = work.At(SetupStage::kOpenLimitsOld).OpenWrite(paths.limitsOld);
  TextReader& limits = work.At(SetupStage::kOpenLimitsCtl).OpenRead(paths.limitsCtl);
  for (;;) {
    // The end test reads ahead in LIMITS.CTL, so it runs under the read stage too.
    work.At(SetupStage::kReadLimitsCtl);
    if (AtEnd(limits)) break;
    const std::string line = ReadLine(limits);
    work.At(SetupStage::kWriteLimitsOld);
    WriteLine(copy, {line});
  }
  // Closing writes out what is buffered of LIMITS.OLD and puts it in place.
  work.At(SetupStage::kWriteLimitsOld).CloseAll();
}

void WriteFirstControlFile(SetupWork& work, const std::string& path, ControlSettings settings) {
  settings.lastHour = 0;
  settings.periodIndex = 0;
  TextWriter& control = work.At(SetupStage::kOpenControl).OpenWrite(path);
  work.At(SetupStage::kWriteControl);
  WriteControlValues(control, settings);
  work.files().CloseAll();
}

}  // namespace

SetupPaths BuildSetupPaths(const std::string& raDirectory) {
  return SetupPaths{raDirectory + "limits.old", raDirectory + "limits.ctl", raDirectory + "timelog.old",
                    raDirectory + "timelog.bbs", raDirectory + "hourgate.ctl"};
}

void InitialiseFiles(SetupWork& work, const std::string& raDirectory, const ControlSettings& settings) {
  const SetupPaths paths = BuildSetupPaths(raDirectory);
  CopyActivityRecord(work, paths.timelogBbs, paths.timelogOld, kRecordCopyStages);
  CopyLimits(work, paths);
  // The pristine copy reaches the disk before the control file that HOURGATE acts on.
  work.files().MakeDurable();
  WriteFirstControlFile(work, paths.control, settings);
  work.files().MakeDurable();
}

int HandleSetupFailure(Console& console, SetupWork& work, const std::string& raDirectory, const Failure& failure) {
  ReportStageFailure(console, work.files(), kSetupProgram, SetupStageText(work.stage()), raDirectory, failure);
  return kExitFailure;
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

}  // namespace hg::setup
