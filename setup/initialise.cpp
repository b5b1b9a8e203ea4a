#include "setup/initialise.h"

#include <algorithm>
#include <cstddef>
#include <optional>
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
constexpr size_t kMostLinesNamed = 10;

std::string Counted(size_t count, std::string_view thing) {
  return std::to_string(count) + " " + std::string(thing) + (count == 1 ? "" : "s");
}

// `<path>: 5 lines taken back from limits.old; lines 2, 4 copied as edited`, the lines
// copied named up to ten, then how many more.
std::string TakenBackNote(const std::string& path, const std::vector<std::optional<size_t>>& from) {
  size_t taken = 0;
  std::vector<size_t> edited;
  for (size_t i = 0; i < from.size(); ++i) {
    if (from[i]) {
      ++taken;
    } else {
      edited.push_back(i + 1);
    }
  }
  std::string note = path + ": " + Counted(taken, "line") + " taken back from limits.old";
  if (edited.empty()) return note;
  note += edited.size() == 1 ? "; line " : "; lines ";
  for (size_t k = 0; k < edited.size() && k < kMostLinesNamed; ++k) {
    note += (k == 0 ? "" : ", ") + std::to_string(edited[k]);
  }
  if (edited.size() > kMostLinesNamed) note += " and " + std::to_string(edited.size() - kMostLinesNamed) + " more";
  return note + " copied as edited";
}

// The line that limits.old gets for line `i` of LIMITS.CTL.
const std::string& CopiedLine(const LimitsCtl& limits, const TakenBack& taken, size_t i) {
  return taken.from.empty() || !taken.from[i] ? limits.lines[i] : taken.limitsOld[*taken.from[i]];
}

bool CopyIsLimitsOld(const LimitsCtl& limits, const TakenBack& taken) {
  if (taken.from.empty() || limits.lines.size() != taken.limitsOld.size()) return false;
  for (size_t i = 0; i < limits.lines.size(); ++i) {
    if (CopiedLine(limits, taken, i) != taken.limitsOld[i]) return false;
  }
  return true;
}

// Every line of LIMITS.CTL, or the line of limits.old it was rewritten from, each written
// with CR LF. A LIMITS.CTL that HOURGATE would refuse as LIMITS.OLD fails the read and
// leaves LIMITS.OLD as it was; so does a copy that comes out as limits.old, which adds a
// line to `notes`, as a copy with lines taken back does. The notes of LIMITS.CTL's lines
// are the check's before the lock, not this read's.
void CopyLimits(FileWork& work, const BoardPaths& paths, std::vector<std::string>& notes) {
  TextWriter copy = work.Replace(paths.limitsOld, kOpenLimitsOld, kWriteLimitsOld);
  TextReader limits_ctl = OpenLimitsCtl(work, paths.limitsCtl);
  std::vector<std::string> line_notes;
  const LimitsCtl limits = ReadLimitsCtl(limits_ctl, line_notes);
  const TakenBack taken = TakeBackRewrittenLines(work, paths.report, paths.limitsOld, limits.lines);
  if (CopyIsLimitsOld(limits, taken)) {
    notes.push_back(limits.path + std::string(kLimitsOldKept));
    return;  // the copy is rolled back, limits.old left as it was
  }
  for (size_t i = 0; i < limits.lines.size(); ++i) WriteLine(copy, {CopiedLine(limits, taken, i)});
  const bool any_taken = std::any_of(taken.from.begin(), taken.from.end(),
                                     [](const std::optional<size_t>& line) { return line.has_value(); });
  if (any_taken) notes.push_back(TakenBackNote(limits.path, taken.from));
  copy.Commit();
  // LIMITS.CTL is closed after the copy's commit, under the copy's message.
  limits_ctl.Close(kWriteLimitsOld);
}

void WriteFirstControlFile(FileWork& work, const std::string& path, ControlSettings settings) {
  settings.lastHour = 0;
  settings.periodIndex = 0;
  TextWriter control = work.Replace(path, kOpenControl, kWriteControl);
  WriteControlValues(control, settings);
  control.Commit();
}

}  // namespace

TextReader OpenLimitsCtl(FileWork& work, const std::string& path) {
  return work.Read(path, kLimitsCtlLimits, kOpenLimitsCtl, kReadLimitsCtl);
}

LimitsCtl ReadLimitsCtl(TextReader& file, std::vector<std::string>& notes) {
  LimitsCtl limits{file.path(), {}};
  // The checks HOURGATE makes of LIMITS.OLD fail the read.
  DecideUnder(kReadLimitsCtl, file.path(), [&] {
    LimitsCheck check(limits.path, kSetupWording, notes);
    while (!AtEnd(file)) {
      limits.lines.push_back(ReadLine(file));
      check.Take(limits.lines.back());
    }
    check.Finish();
  });
  return limits;
}

void InitialiseFiles(FileWork& work, const std::string& raDirectory, const ControlSettings& settings,
                     std::vector<std::string>& notes) {
  const BoardPaths paths = LowerCaseBoardPathsIn(raDirectory);
  CopyActivityRecord(work, paths.timelogBbs, paths.timelogOld);
  CopyLimits(work, paths, notes);
  // The rename of the pristine copy is fsynced before the control file that HOURGATE acts on.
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
