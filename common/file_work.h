// The files of a program's run and the stage in force. A step puts the stage that names an
// operation in force right before the operation, so that when it fails the program's entry
// shows that stage's message; each program has its own stages.
#pragma once

#include "common/file_system.h"
#include "common/files.h"

namespace hg {

template <typename Stage>
class FileWork {
 public:
  explicit FileWork(FileSystem& fs) : files_(fs) {}

  // Puts `stage` in force for what follows; returns the files for the operation it names.
  FileTable& At(Stage stage) {
    stage_ = stage;
    return files_;
  }
  Stage stage() const { return stage_; }
  FileTable& files() { return files_; }

 private:
  FileTable files_;
  Stage stage_{};
};

}  // namespace hg
