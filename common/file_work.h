// The file work of one run and the stage in force. A step puts in force, right before each
// operation, the stage that names it, with the file the operation is about as the step knows
// it: the path it opens the file by, then the path the file was found by. When the operation
// fails the program's entry shows the stage's message, and names the failure's own file, or
// for a failure that has none (a value a file holds refused, memory run out) the stage's.
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "common/directory_sync.h"
#include "common/failure.h"
#include "common/file_names.h"
#include "common/file_system.h"
#include "common/files.h"

namespace hg {

// What a run works on its files with: the files it has open, the names it finds them by and
// the directories whose changes it has yet to force to the disk; and the stage in force.
class FileWork {
 public:
  explicit FileWork(FileSystem& fs) : fs_(fs), names_(fs), files_(fs, names_, unsynced_) {}

  // Puts `stage` in force for what follows, about the file at `path`.
  void Enter(const Stage& stage, const std::string& path) {
    stage_ = stage;
    path_ = path;
  }
  // Puts in force the file that what follows is about, with no stage's message: for a
  // program whose failures show none.
  void Enter(const std::string& path) { Enter(Stage{}, path); }
  // Opens the file at `path` under `open`, then puts `use` in force about the file as found:
  // the start of every step that reads a file, or writes one, from end to end. A file
  // beyond `limits` fails its reading, under `use`.
  TextReader& OpenRead(const std::string& path, ReadLimits limits, const Stage& open, const Stage& use) {
    Enter(open, path);
    TextReader& file = files_.OpenRead(path, limits);
    Enter(use, file.path());
    return file;
  }
  TextWriter& OpenWrite(const std::string& path, const Stage& open, const Stage& use) {
    Enter(open, path);
    TextWriter& file = files_.OpenWrite(path);
    Enter(use, file.path());
    return file;
  }
  // The run works as the board directory's owner, which `note` says, for a failure the
  // system refuses to name.
  void WorkAs(std::string note) { workingAs_ = std::move(note); }
  const std::string& workingAs() const { return workingAs_; }
  const Stage& stage() const { return stage_; }
  // The file of the stage in force.
  const std::string& path() const { return path_; }
  // The file a failure under the stage in force is about: its own, else the stage's.
  const std::string& FileOf(const Failure& failure) const {
    return failure.path().empty() ? path_ : failure.path();
  }

  FileSystem& fs() { return fs_; }
  FileNames& names() { return names_; }
  FileTable& files() { return files_; }
  // Forces to the disk the files put in place and deleted since the last time, so that what
  // comes after may rely on them.
  void SyncChanges() { unsynced_.Sync(fs_); }

 private:
  FileSystem& fs_;
  FileNames names_;
  UnsyncedDirectories unsynced_;
  FileTable files_;  // after the names and directories it tells, so that it closes first
  Stage stage_;
  std::string path_;
  std::string workingAs_;
};

}  // namespace hg
