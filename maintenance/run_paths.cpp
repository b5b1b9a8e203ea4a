/*
 * Joins the RA directory to fixed file names without touching the disk.
 */
#include "maintenance/run_paths.h"

#include "common/board_lock.h"

namespace hg::maintenance {

RunPaths BuildRunPaths(const std::string& ra_directory) {
  // Filled by position: every member is a string, so a swapped pair would still compile.
  return RunPaths{ra_directory + "LIMITS.OLD",   ra_directory + "LIMITS.CTL",
                  ra_directory + "TIMELOG.OLD",  ra_directory + "TIMELOG.BBS",
                  ra_directory + "HOURGATE.CTL", ra_directory + "HOURGATE.TXT",
                  ra_directory + std::string(kLockFileName)};
}

}  // namespace hg::maintenance
