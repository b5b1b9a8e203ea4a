#include "common/board_lock.h"

#include "common/failure.h"

namespace hg {

BoardLock::~BoardLock() {
  if (fs_ != nullptr) fs_->Close(handle_);
}

bool BoardLock::Take(FileSystem& fs, FileNames& names, const std::string& path, std::chrono::milliseconds patience) {
  const std::string actual = names.Resolve(path);
  FileHandle handle = -1;
  // A lock file the user may only read still takes the lock.
  IoStatus status = fs.OpenLock(actual, Access::kReadWrite, {.create = true, .fallBack = true}, handle);
  if (!status.ok()) status = fs.OpenLock(actual, Access::kRead, {}, handle);
  if (!status.ok()) FailOn(actual, status.error);
  names.NoteExists(actual);
  fs_ = &fs;
  handle_ = handle;
  path_ = actual;
  bool held = false;
  status = fs.Lock(handle, patience, held);
  if (!status.ok()) FailOn(actual, status.error);
  return held;
}

}  // namespace hg
