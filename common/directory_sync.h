// Forcing the changes a run makes to a directory to the disk. A file put in place by a
// rename, or deleted, is only sure to stay so once its directory is forced: a step that
// relies on such a change forces it first.
#pragma once

#include <string>
#include <vector>

#include "common/file_system.h"

namespace hg {

// The directories in which a run has put files in place or deleted them since it last
// forced them to the disk.
class UnsyncedDirectories {
 public:
  // A file was put in place at `path`, or deleted there.
  void Note(const std::string& path);
  // Forces each directory to the disk, then none is left.
  void Sync(FileSystem& fs);

 private:
  std::vector<std::string> directories_;
};

}  // namespace hg
