#include "setup/initialise.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "common/activity_record.h"
#include "common/board_paths.h"
#include "common/exit_status.h"
#include "common/limits_lines.h"
#include "common/read_limits.h"
#include "common/text_file.h"
#include "setup/last_rewrite.h"

namespace hg::setup {

namespace {

constexpr std::string_view kLimitsOldKept = ": HOURGATE's last rewrite of limits.old; limits.old kept";

// Every line as read, each written with CR LF, and checked as HOURGATE checks LIMITS.OLD. A
// LIMITS.CTL that HOURGATE would refuse as LIMITS.OLD, one with no level, with a time beyond
// 16 bits or with more lines than its count holds, fails the read and leaves LIMITS.OLD as it
// was. Each line HOURGATE will leave as written adds a line to `notes`. A LIMITS.CTL that is
// HOURGATE's last rewrite of limits.old leaves it as it was too, and adds a line to `notes`.
void CopyLimits(FileWork& work, const BoardPaths& paths, std::vector<std::string>& notes) {
  LastRewriteSearch search = LookForLastRewrite(work, paths.report, paths.limitsOld);
  TextWriter& copy = work.OpenWrite(paths.limitsOld, kOpenLimitsOld, kWriteLimitsOld);
  TextReader& limits = work.OpenRead(paths.limitsCtl, kLimitsCtlLimits, kOpenLimitsCtl, kReadLimitsCtl);
  LimitsCheck check(limits.path(), kSetupWording, notes);
  for (;;) {
    // The end test reads ahead in LIMITS.CTL, so it runs under the read stage too.
    work.Enter(kReadLimitsCtl, limits.path());
    if (AtEnd(limits)) break;
    const std::string line = ReadLine(limits);
    check.Take(line);
    CompareLine(search, line);
    work.Enter(kWriteLimitsOld, copy.path());
    WriteLine(copy, {line});
  }
  check.Finish();
  if (FoundLastRewrite(search)) {
    notes.push_back(limits.path() + std::string(kLimitsOldKept));
    work.files().AbandonAll();  // the copy is dropped, limits.old left as it was
    return;
  }
  // Closing writes out what is buffered of LIMITS.OLD and puts it in place.
  work.Enter(kWriteLimitsOld, copy.path());
  work.files().CloseAll();
}

void WriteFirstControlFile(FileWork& work, const std::string& path, ControlSettings settings) {
  settings.lastHour = 0;
  settings.periodIndex = 0;
  WriteControlValues(work.OpenWrite(path, kOpenControl, kWriteControl), settings);
  work.files().CloseAll();
}

}  // namespace

void InitialiseFiles(FileWork& work, const std::string& raDirectory, const ControlSettings& settings,
                     std::vector<std::string>& notes) {
  const BoardPaths paths = LowerCaseBoardPathsIn(raDirectory);
  CopyActivityRecord(work, paths.timelogBbs, paths.timelogOld);
  CopyLimits(work, paths, notes);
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
