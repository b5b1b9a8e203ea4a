#include "setup/initialise.h"

#include "common/activity_record.h"
#include "common/board_paths.h"
#include "common/exit_status.h"
#include "common/text_file.h"
#include "setup/setup_stages.h"

namespace hg::setup {

namespace {

// Every line as read, each written with CR LF; no line is parsed.
void CopyLimits(FileWork& work, const BoardPaths& paths) {
  work.Enter(kOpenLimitsOld, paths.limitsOld);
  TextWriter& copy = work.files().OpenWrite(paths.limitsOld);
  work.Enter(kOpenLimitsCtl, paths.limitsCtl);
  TextReader& limits = work.files().OpenRead(paths.limitsCtl);
  for (;;) {
    // The end test reads ahead in LIMITS.CTL, so it runs under the read stage too.
    work.Enter(kReadLimitsCtl, limits.path());
    if (AtEnd(limits)) break;
    const std::string line = ReadLine(limits);
    work.Enter(kWriteLimitsOld, copy.path());
    WriteLine(copy, {line});
  }
  // Closing writes out what is buffered of LIMITS.OLD and puts it in place.
  work.Enter(kWriteLimitsOld, copy.path());
  work.files().CloseAll();
}

void WriteFirstControlFile(FileWork& work, const std::string& path, ControlSettings settings) {
  settings.lastHour = 0;
  settings.periodIndex = 0;
  work.Enter(kOpenControl, path);
  TextWriter& control = work.files().OpenWrite(path);
  work.Enter(kWriteControl, control.path());
  WriteControlValues(control, settings);
  work.files().CloseAll();
}

}  // namespace

void InitialiseFiles(FileWork& work, const std::string& raDirectory, const ControlSettings& settings) {
  const BoardPaths paths = LowerCaseBoardPathsIn(raDirectory);
  CopyActivityRecord(work, paths.timelogBbs, paths.timelogOld);
  CopyLimits(work, paths);
  // The pristine copy reaches the disk before the control file that HOURGATE acts on.
  work.SyncChanges();
  WriteFirstControlFile(work, paths.control, settings);
  work.SyncChanges();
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
