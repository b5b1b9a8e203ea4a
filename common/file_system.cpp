#include "common/file_system.h"

#include <algorithm>

namespace hg {

IoStatus FileSystem::OpenBoard(const std::string&, DirectoryOwner& owner, WalkedPath*) {
  owner = {};
  return {};
}

IoStatus FileSystem::OpenLock(const std::string& path, Access access, OpenMode mode, FileHandle& handle) {
  return Open(path, access, mode, handle);
}

// The empty answer lets the operation through, so the plain wrapper changes nothing.
std::string FileSystemWrapper::Intercept(const std::string&, const std::string&) { return ""; }

std::string FileSystemWrapper::PathOf(FileHandle handle) const {
  for (const auto& [open, path] : paths_) {
    if (open == handle) return path;
  }
  // A handle this wrapper did not open still gets its operation announced, under this placeholder.
  return "?";
}

IoStatus FileSystemWrapper::Kind(const std::string& path, FileKind& kind) {
  std::string fault = Intercept("kind", path);
  if (!fault.empty()) return {fault};
  return target_.Kind(path, kind);
}

uint64_t FileSystemWrapper::SizeOf(FileHandle handle) {
  if (!Intercept("size", PathOf(handle)).empty()) return 0;
  return target_.SizeOf(handle);
}

IoStatus FileSystemWrapper::List(const std::string& directory, std::vector<std::string>& names) {
  std::string fault = Intercept("list", directory);
  if (!fault.empty()) return {fault};
  return target_.List(directory, names);
}

IoStatus FileSystemWrapper::Opened(OpenCall call, const std::string& path, Access access, OpenMode mode,
                                   FileHandle& handle) {
  // Indexed by the value of Access, so the order must follow kRead, kWrite, kReadWrite.
  static const char* const kNames[] = {"open-read", "open-write", "open-update"};
  std::string fault = Intercept(kNames[static_cast<int>(access)], path);
  if (!fault.empty()) return {fault};
  // The call through a member pointer is still virtual and reaches the target's own override.
  IoStatus status = (target_.*call)(path, access, mode, handle);
  // A failed open gives no handle to remember.
  if (status.ok()) paths_.emplace_back(handle, path);
  return status;
}

IoStatus FileSystemWrapper::Open(const std::string& path, Access access, OpenMode mode,
                                 FileHandle& handle) {
  return Opened(&FileSystem::Open, path, access, mode, handle);
}

// Forwarded as OpenLock because the inherited default would call Open and lose the target's
// special handling of lock files. Intercept sees the same operation words as for an ordinary open
// and can tell the two apart only by path.
IoStatus FileSystemWrapper::OpenLock(const std::string& path, Access access, OpenMode mode,
                                     FileHandle& handle) {
  return Opened(&FileSystem::OpenLock, path, access, mode, handle);
}

IoStatus FileSystemWrapper::ReplacementTarget(const std::string& path, std::string& target) {
  std::string fault = Intercept("resolve", path);
  if (!fault.empty()) return {fault};
  return target_.ReplacementTarget(path, target);
}

IoStatus FileSystemWrapper::CreateTemporary(const std::string& target, std::string& temporary,
                                            FileHandle& handle) {
  // Announced under the target's path, since the temporary's name is known only after the call;
  // later operations on the handle are announced under the temporary's.
  std::string fault = Intercept("open-temporary", target);
  if (!fault.empty()) return {fault};
  IoStatus status = target_.CreateTemporary(target, temporary, handle);
  if (status.ok()) paths_.emplace_back(handle, temporary);
  return status;
}

IoStatus FileSystemWrapper::Lock(FileHandle handle, std::chrono::milliseconds patience, bool& held) {
  std::string fault = Intercept("lock", PathOf(handle));
  // A refusal returns before the target runs, leaving `held` as the caller set it.
  if (!fault.empty()) return {fault};
  return target_.Lock(handle, patience, held);
}

IoStatus FileSystemWrapper::Read(FileHandle handle, uint64_t offset, char* buffer, size_t size,
                                 size_t& got) {
  std::string fault = Intercept("read", PathOf(handle));
  if (!fault.empty()) return {fault};
  return target_.Read(handle, offset, buffer, size, got);
}

IoStatus FileSystemWrapper::Write(FileHandle handle, uint64_t offset, const char* data,
                                  size_t size) {
  std::string fault = Intercept("write", PathOf(handle));
  if (!fault.empty()) return {fault};
  return target_.Write(handle, offset, data, size);
}

IoStatus FileSystemWrapper::Truncate(FileHandle handle, uint64_t size) {
  std::string fault = Intercept("truncate", PathOf(handle));
  if (!fault.empty()) return {fault};
  return target_.Truncate(handle, size);
}

IoStatus FileSystemWrapper::Sync(FileHandle handle) {
  std::string fault = Intercept("sync", PathOf(handle));
  if (!fault.empty()) return {fault};
  return target_.Sync(handle);
}

IoStatus FileSystemWrapper::Close(FileHandle handle) {
  // The path is looked up before the entry is erased below, and the answer is kept until the
  // handle has been released.
  std::string fault = Intercept("close", PathOf(handle));
  IoStatus status = target_.Close(handle);
  // Erased even when the target's close fails; a stale entry would come first in PathOf and give
  // the old path if the number were used again.
  paths_.erase(std::remove_if(paths_.begin(), paths_.end(),
                              [handle](const auto& entry) { return entry.first == handle; }),
               paths_.end());
  // The injected fault wins over the target's own status.
  if (!fault.empty()) return {fault};
  return status;
}

IoStatus FileSystemWrapper::Rename(const std::string& from, const std::string& to) {
  // Only the destination is announced, so a rename from a temporary is matched by the name of the
  // file it replaces.
  std::string fault = Intercept("rename", to);
  if (!fault.empty()) return {fault};
  return target_.Rename(from, to);
}

IoStatus FileSystemWrapper::SyncDirectory(const std::string& directory) {
  std::string fault = Intercept("sync-directory", directory);
  if (!fault.empty()) return {fault};
  return target_.SyncDirectory(directory);
}

IoStatus FileSystemWrapper::Remove(const std::string& path) {
  std::string fault = Intercept("remove", path);
  if (!fault.empty()) return {fault};
  return target_.Remove(path);
}

}  // namespace hg
