#include "common/directory_sync.h"

#include <algorithm>

#include "common/file_names.h"

namespace hg {

void UnsyncedDirectories::Note(const std::string& path) {
  const std::string directory = path.substr(0, NameStart(path));
  if (std::find(directories_.begin(), directories_.end(), directory) == directories_.end()) {
    directories_.push_back(directory);
  }
}

void UnsyncedDirectories::Sync(FileSystem& fs) {
  // The change is made either way; forcing it is as much as the system allows, and a run
  // goes on when it cannot.
  for (const std::string& directory : directories_) fs.SyncDirectory(directory);
  directories_.clear();
}

}  // namespace hg
