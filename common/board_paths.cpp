/*
 * Builds the full paths of a board's files by appending each name in one table to the RA
 * directory, in capitals or in lower case. No separator is put between the two, so the directory
 * has to have passed through EndedAsDirectory or end in one already.
 */
#include "common/board_paths.h"

#include <string_view>
#include <utility>

#include "common/file_names.h"
#include "common/platform.h"

namespace hg {

namespace {

// A field of BoardPaths without a row here stays empty in both spellings.
constexpr std::pair<std::string BoardPaths::*, std::string_view> kFiles[] = {
    {&BoardPaths::limitsOld, "LIMITS.OLD"},   {&BoardPaths::limitsCtl, "LIMITS.CTL"},
    {&BoardPaths::timelogOld, "TIMELOG.OLD"}, {&BoardPaths::timelogBbs, "TIMELOG.BBS"},
    {&BoardPaths::control, "HOURGATE.CTL"},   {&BoardPaths::report, "HOURGATE.TXT"},
    {&BoardPaths::lock, "HOURGATE.LCK"},
};

BoardPaths PathsIn(const std::string& ra_directory, bool lower_case) {
  BoardPaths paths;
  for (const auto& [file, name] : kFiles) {
    std::string path = ra_directory + std::string(name);
    paths.*file = lower_case ? InLowerCase(path) : std::move(path);
  }
  return paths;
}

}  // namespace

std::string EndedAsDirectory(std::string ra_directory) {
  // The empty test comes first because back() is undefined on an empty string.
  if (ra_directory.empty() || !platform::IsDirectorySeparator(ra_directory.back())) {
    ra_directory += platform::kDirectorySeparator;
  }
  return ra_directory;
}

BoardPaths BoardPathsIn(const std::string& ra_directory) { return PathsIn(ra_directory, false); }

BoardPaths LowerCaseBoardPathsIn(const std::string& ra_directory) { return PathsIn(ra_directory, true); }

}  // namespace hg
