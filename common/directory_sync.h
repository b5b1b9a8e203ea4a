// The directory fsyncs of a run. A rename or a deletion is only durable once its directory
// is fsynced: a step that relies on such a change fsyncs the directory first.
#pragma once

#include <string>
#include <vector>

#include "common/file_system.h"

namespace hg {

// The directories in which a run has renamed or deleted files since it last fsynced them.
class UnsyncedDirectories {
 public:
  // A file was renamed to `path`, or deleted there.
  void Note(const std::string& path);
  // fsyncs each directory, then none is left.
  void Sync(FileSystem& fs);

 private:
  std::vector<std::string> directories_;
};

}  // namespace hg
