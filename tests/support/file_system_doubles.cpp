#include "tests/support/file_system_doubles.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace hg::test {

std::string RecordingFileSystem::Intercept(const std::string& operation,
                                           const std::string& path) {
  operations_.push_back(operation + " " + path);
  return "";
}

std::string FaultyFileSystem::Intercept(const std::string& operation, const std::string& path) {
  ++count_;
  // A predicate, when set, decides alone. Otherwise only one call fails: with fail_at_ 2 the
  // second does and the third passes again.
  const bool fail = predicate_ ? predicate_(operation, path) : count_ == fail_at_;
  return fail ? "injected fault" : "";
}

std::string DurableStepWatch::Intercept(const std::string& operation, const std::string& path) {
  static const char* const kDurable[] = {"lock", "sync", "rename", "remove", "sync-directory"};
  const bool durable = std::find(std::begin(kDurable), std::end(kDurable), operation) != std::end(kDurable);
  // unflushed_ is asked only for a durable step, since && stops early.
  if (durable && unflushed_()) met_.push_back(operation + " " + path);
  return "";
}

IoStatus OpenHandles::Note(IoStatus status, FileHandle handle, const std::string& path) {
  if (status.ok()) open_.emplace_back(handle, path);
  return status;
}

IoStatus OpenHandles::Open(const std::string& path, Access access, OpenMode mode, FileHandle& handle) {
  const IoStatus status = FileSystemWrapper::Open(path, access, mode, handle);
  return Note(status, handle, path);
}

IoStatus OpenHandles::OpenLock(const std::string& path, Access access, OpenMode mode, FileHandle& handle) {
  const IoStatus status = FileSystemWrapper::OpenLock(path, access, mode, handle);
  return Note(status, handle, path);
}

IoStatus OpenHandles::CreateTemporary(const std::string& target, std::string& temporary, FileHandle& handle) {
  const IoStatus status = FileSystemWrapper::CreateTemporary(target, temporary, handle);
  return Note(status, handle, temporary);
}

IoStatus OpenHandles::Close(FileHandle handle) {
  std::erase_if(open_, [handle](const auto& entry) { return entry.first == handle; });
  return FileSystemWrapper::Close(handle);
}

std::vector<std::string> OpenHandles::open() const {
  std::vector<std::string> paths;
  for (const auto& entry : open_) paths.push_back(entry.second);
  return paths;
}

IoStatus DirectoryRefusingNewFiles::Refusal() const {
  return {std::strerror(code_), static_cast<uint32_t>(code_)};
}

IoStatus DirectoryRefusingNewFiles::CreateTemporary(const std::string& target, std::string& temporary,
                                                    FileHandle& handle) {
  // Refused before forwarding, so `temporary` and `handle` stay as the caller passed them.
  if (refused_ == Refused::kTemporary) return Refusal();
  return FileSystemWrapper::CreateTemporary(target, temporary, handle);
}

IoStatus DirectoryRefusingNewFiles::Rename(const std::string& from, const std::string& to) {
  if (refused_ == Refused::kRename) return Refusal();
  return FileSystemWrapper::Rename(from, to);
}

}  // namespace hg::test
