// The six files of the RA directory that a maintenance run works on, and the board's lock.
#pragma once

#include <string>

namespace hg::maintenance {

struct RunPaths {
  std::string limitsOld;
  std::string limitsCtl;
  std::string timelogOld;
  std::string timelogBbs;
  std::string control;
  std::string report;
  std::string lock;
};

// Each path is the directory, which ends in a separator, and the file's upper-case name.
RunPaths BuildRunPaths(const std::string& ra_directory);

}  // namespace hg::maintenance
