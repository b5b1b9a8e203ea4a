// The files of a board in its RA directory, named once for every program.
#pragma once

#include <string>

namespace hg {

// Each path is the RA directory, which ends in a separator, and the file's name.
struct BoardPaths {
  std::string limitsOld;
  std::string limitsCtl;
  std::string timelogOld;
  std::string timelogBbs;
  std::string control;  // HOURGATE.CTL
  std::string report;   // HOURGATE.TXT
  std::string lock;     // HOURGATE.LCK
};

// The RA directory as the start of its files' paths: ended with a directory separator when
// it does not end in one already, so that an empty one is the root.
std::string EndedAsDirectory(std::string ra_directory);

// The names in capitals, as HOURGATE and hgview ask for them.
BoardPaths BoardPathsIn(const std::string& ra_directory);

// The names in lower case, as setup spells the files it creates.
BoardPaths LowerCaseBoardPathsIn(const std::string& ra_directory);

}  // namespace hg
