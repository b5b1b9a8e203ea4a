// The file work of one run: the opens of its steps, each under the two messages of its step,
// the names it finds files by and the directories whose renames and deletes it has yet to
// fsync.
#pragma once

#include <string>
#include <utility>

#include "common/directory_sync.h"
#include "common/failure.h"
#include "common/file_names.h"
#include "common/file_system.h"
#include "common/files.h"

namespace hg {

class FileWork {
 public:
  explicit FileWork(FileSystem& fs) : fs_(fs), names_(fs), files_(fs, names_, unsynced_) {}

  // The file at `path` for reading, opened under `open`; its reads, beyond `limits` too, and
  // its close fail under `use`.
  TextReader Read(const std::string& path, ReadLimits limits, const Stage& open, const Stage& use) {
    return files_.Read(path, limits, open, use);
  }
  // A replacement of the file at `path`, opened under `open`; its writes and its commit fail
  // under `use`.
  TextWriter Replace(const std::string& path, const Stage& open, const Stage& use) {
    return files_.Replace(path, open, use);
  }
  // An activity log at `path` for update (made empty when missing), opened under `open`; its
  // reads, writes and close fail under `use`.
  ByteFile Update(const std::string& path, const Stage& open, const Stage& use,
                  UpdateUse update = UpdateUse::kReads) {
    return files_.Update(path, open, use, update);
  }
  void Delete(const std::string& path, const Stage& stage) { files_.Delete(path, stage); }

  // The run works as the board directory's owner, which `note` says, for a failure the
  // system refuses to name.
  void WorkAs(std::string note) { workingAs_ = std::move(note); }
  const std::string& workingAs() const { return workingAs_; }

  FileSystem& fs() { return fs_; }
  FileNames& names() { return names_; }
  FileTable& files() { return files_; }
  // Fsyncs the directories of the renames and deletes since the last time, so that what
  // comes after may rely on them.
  void SyncChanges() { unsynced_.Sync(fs_); }

 private:
  FileSystem& fs_;
  FileNames names_;
  UnsyncedDirectories unsynced_;
  FileTable files_;  // after the names and directories it tells, which outlive it
  std::string workingAs_;
};

}  // namespace hg
