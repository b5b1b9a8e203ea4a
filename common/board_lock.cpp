#include "common/board_lock.h"

#include <algorithm>

#include "common/failure.h"
#include "common/platform.h"

namespace hg {

BoardLock::~BoardLock() {
  if (fs_ != nullptr) fs_->Close(handle_);
}

namespace {

// The file at `path` opens, or its open fails.
void RequireFile(FileSystem& fs, FileNames& names, const std::string& path) {
  const std::string actual = names.Resolve(path);
  FileHandle handle = -1;
  const IoStatus status = fs.Open(actual, Access::kRead, {}, handle);
  if (!status.ok()) FailOn(actual, status.error, status.code);
  fs.Close(handle);
}

// Why the lock file could not be had: the first open's reason, which for a missing file is
// the create's. A directory that refuses new files needs the lock file made once by hand.
std::string ReasonNotTaken(FileSystem& fs, const std::string& path, const IoStatus& first) {
  FileKind kind = FileKind::kMissing;
  if (!platform::RefusesNewFiles(first) || !fs.Kind(path, kind).ok() || kind != FileKind::kMissing) {
    return first.error;
  }
  return first.error + "; create " + path.substr(NameStart(path)) + " once (readable by this user)";
}

}  // namespace

std::optional<Refusal> BoardLock::Take(FileSystem& fs, FileNames& names, const std::string& path,
                                       std::chrono::milliseconds patience, const std::string& made_beside) {
  const std::string actual = names.Resolve(path);
  FileHandle handle = -1;
  IoStatus status = fs.OpenLock(actual, Access::kReadWrite, {.create = made_beside.empty(), .fallBack = true}, handle);
  if (!status.ok() && !made_beside.empty() && KindOf(fs, actual) == FileKind::kMissing) {
    RequireFile(fs, names, made_beside);
    status = fs.OpenLock(actual, Access::kReadWrite, {.create = true, .fallBack = true}, handle);
  }
  if (!status.ok()) {
    // A lock file the user may only read still takes the lock.
    const IoStatus read_only = fs.OpenLock(actual, Access::kRead, {}, handle);
    if (!read_only.ok() && read_only.held) FailOn(actual, read_only.error, read_only.code);
    if (!read_only.ok()) FailOn(actual, ReasonNotTaken(fs, actual, status), status.code);
  }
  names.NoteExists(actual);
  fs_ = &fs;
  handle_ = handle;
  bool held = false;
  status = fs.Lock(handle, std::min<std::chrono::milliseconds>(patience, kLockWaitTold), held);
  if (status.ok() && !held && patience > kLockWaitTold) {
    if (tell_waiting_) tell_waiting_(actual);
    status = fs.Lock(handle, patience - kLockWaitTold, held);
  }
  if (!status.ok()) FailOn(actual, status.error, status.code);
  if (!held) return Refusal{actual, std::string(kLockHeldReason)};
  return std::nullopt;
}

}  // namespace hg
