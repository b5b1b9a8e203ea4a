// Opening, closing and deleting the RA directory's files. A step opens each file it works on
// under two messages, the one its open fails with and the one its use fails with, and gets
// the open file as a value of its own: a reader is closed by Close() (silently when it goes
// unclosed), a replacement is committed by Commit() and rolled back when it goes
// uncommitted. A replacement is written to a temporary file beside its target, fsynced and
// renamed over the target; in a directory that refuses new files it is written in place
// instead, whole, at its commit. Every file is found by its resolved name, whatever the case
// of the name asked for (common/file_names.h).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "common/directory_sync.h"
#include "common/failure.h"
#include "common/file_names.h"
#include "common/file_system.h"
#include "common/read_limits.h"

namespace hg {

// What a step does with a file it opens for update.
enum class UpdateUse { kReads, kWrites };

// The handle of a file a step reads or updates in place: closed by the step, or silently
// with its holder when the step went without closing it, since such a close loses nothing.
class HeldHandle {
 public:
  HeldHandle(FileSystem& fs, FileHandle handle) : fs_(&fs), handle_(handle) {}
  HeldHandle(HeldHandle&& other) noexcept
      : fs_(other.fs_), handle_(other.handle_), open_(std::exchange(other.open_, false)) {}
  HeldHandle& operator=(HeldHandle&&) = delete;
  ~HeldHandle() {
    if (open_) fs_->Close(handle_);
  }
  FileHandle get() const { return handle_; }
  // Closes the handle; a close that fails fails under `stage`, naming `path`.
  void Close(const Stage& stage, const std::string& path);

 private:
  FileSystem* fs_;
  FileHandle handle_;
  bool open_ = true;
};

// A file open for reading text from its first byte, within its limits. Byte 26 ends the data
// for good.
class TextReader {
 public:
  static constexpr int kEnd = -1;
  TextReader(FileSystem& fs, FileHandle handle, std::string path, ReadLimits limits, const Stage& use);
  // The next byte of the data without consuming it, or kEnd.
  int Peek();
  void Advance() { ++position_; }
  // The bytes buffered from the read position to the end of the data or of the buffer,
  // reading more in when none are; empty only at the end of the data.
  std::string_view Buffered();
  void Consume(size_t count) { position_ += count; }
  // Fails when the line being read is `length` bytes long so far and that is beyond the
  // line limit, naming the line.
  void CheckLineLength(size_t length) const;
  // A line read to its end, for the number that a failure names.
  void CountLine() { ++lines_; }
  // How many bytes the file holds, within its limit, beyond what was read in so far: room
  // to make, no more.
  uint64_t UnreadSize();
  // Closes the file, a close that fails failing under `stage`: the use message, or the
  // message of the step the close belongs to.
  void Close() { Close(use_); }
  void Close(const Stage& stage) { handle_.Close(stage, path_); }
  // Fails the use of the file for `reason`, naming it, under its use message.
  [[noreturn]] void Fail(const std::string& reason) const;
  const std::string& path() const { return path_; }

 private:
  void Refill();
  [[noreturn]] void FailTooLarge(uint64_t size) const;

  FileSystem& fs_;
  HeldHandle handle_;
  std::string path_;
  ReadLimits limits_;
  Stage use_;
  size_t lines_ = 0;  // read to their end
  std::unique_ptr<char[]> buffer_;  // made once, and never cleared: only `held_` bytes count
  size_t held_ = 0;                 // the bytes the last read put in the buffer
  size_t position_ = 0;
  size_t data_end_ = 0;  // a byte 26 among the bytes held, else `held_`
  uint64_t offset_ = 0;
  bool ended_ = false;
};

// Tells a run, the first time only, that a file of it is written in place because its
// directory refuses new files.
class InPlaceNotice {
 public:
  void Set(std::function<void()> tell) { tell_ = std::move(tell); }
  void Tell();

 private:
  std::function<void()> tell_;
  bool told_ = false;
};

// A file open for writing text, in a replacement that fails under its use message. The bytes
// go to a temporary file that Commit fsyncs and renames over the target (the final target
// of a link at `path`), noting the directory to fsync; Rollback, or the writer going
// uncommitted, removes it. Where the directory refuses the temporary, or its rename over
// the target, the target itself is written in place: opened without being cut (`handle` is
// then the target's, and `temporary` empty), the whole text held until Commit writes it over
// the file from its first byte in one write, cuts the file to its length and fsyncs it; a
// rollback then leaves the file untouched.
class TextWriter {
 public:
  struct Place {
    FileNames& names;               // told of the file the commit renames over
    UnsyncedDirectories& unsynced;  // told of the directory to fsync after the rename
    InPlaceNotice& notice;
  };
  TextWriter(FileSystem& fs, FileHandle handle, std::string temporary, std::string target, std::string path,
             Place place, const Stage& use);
  TextWriter(TextWriter&& other) noexcept;
  TextWriter& operator=(TextWriter&&) = delete;
  ~TextWriter() { Rollback(); }
  void Append(std::string_view bytes);
  void Commit();
  void Rollback() noexcept;
  // The resolved name of the file, which a failure names.
  const std::string& path() const { return path_; }

 private:
  void WriteBytes(std::string_view bytes);
  void WriteInPlace();
  void WriteTemporaryInPlace();
  std::string ReadTemporary();
  [[noreturn]] void FailAndDiscard(const IoStatus& status);

  FileSystem& fs_;
  FileHandle handle_;
  std::string temporary_;
  std::string target_;
  std::string path_;  // the resolved name, which a failure gives
  Place place_;
  Stage use_;
  std::string buffer_;
  uint64_t offset_ = 0;
  bool open_ = true;
  bool in_place_;
};

// A file open for bytes at positions, read and written in place, whose use fails under its
// use message. A file that an update could open only for writing, or only for reading,
// fails the access it lacks with the reason its read-write open was refused for
// (`refusal`).
class ByteFile {
 public:
  ByteFile(FileSystem& fs, FileHandle handle, std::string path, Access access, IoStatus refusal,
           const Stage& use)
      : fs_(fs), handle_(fs, handle), path_(std::move(path)), access_(access), refusal_(std::move(refusal)), use_(use) {}
  // Reads up to `size` bytes at `offset`; returns how many the file held.
  size_t Read(uint64_t offset, char* buffer, size_t size);
  void Write(uint64_t offset, const char* data, size_t size);
  // Fsyncs what was written in place, before a step that relies on it.
  void Sync();
  // Closes the file, a close that fails failing under `stage`: the use message, or the
  // message of the step the close belongs to.
  void Close() { Close(use_); }
  void Close(const Stage& stage) { handle_.Close(stage, path_); }
  const std::string& path() const { return path_; }

 private:
  FileSystem& fs_;
  HeldHandle handle_;
  std::string path_;
  Access access_;
  IoStatus refusal_;
  Stage use_;
};

// The opens and deletes of a run's files. Each file is found through the run's names, which
// are told of every file the run creates, renames over or deletes, as the directories to
// fsync are.
class FileTable {
 public:
  FileTable(FileSystem& fs, FileNames& names, UnsyncedDirectories& unsynced)
      : fs_(fs), names_(names), unsynced_(unsynced) {}
  FileTable(const FileTable&) = delete;
  FileTable& operator=(const FileTable&) = delete;

  // The opens of a step: each fails under `open`, and the file it gives fails under `use`.
  // A file read within `limits`, which its reads enforce.
  TextReader Read(const std::string& path, ReadLimits limits, const Stage& open, const Stage& use);
  // A replacement of the file, or of the final target of a link in its place, made by its
  // commit. A file that the user could not write in place is refused. Where the directory
  // refuses new files the file is written in place, and the notice is told.
  TextWriter Replace(const std::string& path, const Stage& open, const Stage& use);
  // Read-write, else write-only, else read-only; a missing file is created empty, and its
  // directory is then among those to fsync. A file that the step writes is waited for while
  // another program holds it against the read-write open; one that it only reads takes the
  // lesser access at once.
  ByteFile Update(const std::string& path, const Stage& open, const Stage& use, UpdateUse update = UpdateUse::kReads);
  // Read-only; a missing file fails and nothing is created.
  ByteFile ReadBytes(const std::string& path, const Stage& open, const Stage& use);
  // Deletes the file, failing under `stage`; its directory is then among those to fsync.
  void Delete(const std::string& path, const Stage& stage = {});

  // Removes the temporaries that replacements of the file at `path` may have left, killed
  // outright (SIGKILL, a crash, a power loss): for its name in capitals, in lower case and
  // its resolved name. A look or a removal that fails is no failure; the next replacement of
  // the file tries again.
  void RemoveLeftoverTemporaries(const std::string& path);
  // `tell` is called the first time a file is written in place (see TextWriter).
  void WhenWritingInPlace(std::function<void()> tell) { in_place_.Set(std::move(tell)); }

 private:
  ByteFile OpenBytes(const std::string& path, bool create, UpdateUse use, const Stage& open, const Stage& use_stage);
  std::string Resolve(const std::string& path, const Stage& open);

  FileSystem& fs_;
  FileNames& names_;
  UnsyncedDirectories& unsynced_;
  InPlaceNotice in_place_;
};

}  // namespace hg
