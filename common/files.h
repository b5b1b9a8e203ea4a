// Opening, closing and deleting the RA directory's files. Every file a program has open is
// held in its FileTable; CloseAll closes them all. A file opened with OpenWrite is written to
// a temporary file beside its target and replaces the target only when it is closed, so a run
// that fails while writing leaves the target as it was. In a directory that refuses new files
// it is written in place instead, whole, when it is closed. Every file is found by its name
// without regard to case (common/file_names.h).
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

#include "common/directory_sync.h"
#include "common/file_names.h"
#include "common/file_system.h"
#include "common/read_limits.h"

namespace hg {

// What a step does with a file it opens for update.
enum class UpdateUse { kReads, kWrites };

// A file open for reading text from its first byte, within its limits. Byte 26 ends the data
// for good.
class TextReader {
 public:
  static constexpr int kEnd = -1;
  TextReader(FileSystem& fs, FileHandle handle, std::string path, ReadLimits limits);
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
  const std::string& path() const { return path_; }
  FileHandle handle() const { return handle_; }

 private:
  void Refill();
  [[noreturn]] void FailTooLarge(uint64_t size) const;

  FileSystem& fs_;
  FileHandle handle_;
  std::string path_;
  ReadLimits limits_;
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

// A file open for writing text. The bytes go to a temporary file that Commit renames over
// the target (the final target of a link at `path`); Abandon drops it. Where the directory
// refuses the temporary, or its rename over the target, the target itself is written in
// place: opened without being cut (`handle` is then the target's, and `temporary` empty),
// the whole text held until Commit writes it over the file from its first byte in one
// write, cuts the file to its length and forces it to the disk; Abandon then leaves the
// file untouched.
class TextWriter {
 public:
  TextWriter(FileSystem& fs, FileHandle handle, std::string temporary, std::string target,
             std::string path, InPlaceNotice& notice);
  void Append(std::string_view bytes);
  void Commit();
  void Abandon() noexcept;
  // The file as found, which a failure names.
  const std::string& path() const { return path_; }
  // The file that Commit replaces.
  const std::string& target() const { return target_; }
  // Whether Commit wrote the target in place rather than putting a new file there.
  bool inPlace() const { return in_place_; }

 private:
  void WriteBytes(std::string_view bytes);
  void WriteInPlace();
  void WriteTemporaryInPlace();
  std::string ReadTemporary();
  [[noreturn]] void FailAndDiscard(const std::string& what);

  FileSystem& fs_;
  FileHandle handle_;
  std::string temporary_;
  std::string target_;
  std::string path_;  // as found, the name a failure gives
  InPlaceNotice& notice_;
  std::string buffer_;
  uint64_t offset_ = 0;
  bool open_ = true;
  bool in_place_;
};

// A file open for bytes at positions: read and written in place, or read only. A file
// that an update could open only for writing, or only for reading, fails the access it
// lacks with the reason its read-write open was refused for (`refusal`).
class ByteFile {
 public:
  ByteFile(FileSystem& fs, FileHandle handle, std::string path, Access access = Access::kReadWrite,
           std::string refusal = {})
      : fs_(fs), handle_(handle), path_(std::move(path)), access_(access), refusal_(std::move(refusal)) {}
  // Reads up to `size` bytes at `offset`; returns how many the file held.
  size_t Read(uint64_t offset, char* buffer, size_t size);
  void Write(uint64_t offset, const char* data, size_t size);
  // Forces what was written in place to the disk, before a step that relies on it.
  void Sync();
  FileHandle handle() const { return handle_; }
  const std::string& path() const { return path_; }

 private:
  FileSystem& fs_;
  FileHandle handle_;
  std::string path_;
  Access access_;
  std::string refusal_;
};

// The files a run has open. Each is found through the run's names, which the table tells of
// every file it creates, puts in place or deletes, as it tells the directories to force.
class FileTable {
 public:
  FileTable(FileSystem& fs, FileNames& names, UnsyncedDirectories& unsynced)
      : fs_(fs), names_(names), unsynced_(unsynced) {}
  ~FileTable() { AbandonAll(); }
  FileTable(const FileTable&) = delete;
  FileTable& operator=(const FileTable&) = delete;

  // A file read within `limits`, which its reads enforce.
  TextReader& OpenRead(const std::string& path, ReadLimits limits);
  // Replaces the file, or the final target of a link in its place, when closed. A file that
  // the user could not write in place is refused. Where the directory refuses new files the
  // file is written in place, and the notice is told.
  TextWriter& OpenWrite(const std::string& path);
  // Read-write, else write-only, else read-only; a missing file is created empty, and its
  // directory is then among those to force. A file that the step writes is waited for while
  // another program holds it against the read-write open; one that it only reads takes the
  // lesser access at once.
  ByteFile& OpenUpdate(const std::string& path, UpdateUse use = UpdateUse::kReads);
  // Read-only; a missing file fails and nothing is created.
  ByteFile& OpenBytes(const std::string& path);
  void Delete(const std::string& path);
  // Removes the temporaries that replacements of the file at `path` may have left, killed
  // outright (SIGKILL, a crash, a power loss): for its name in capitals, in lower case and as
  // found. A look or a removal that fails is no failure; the next replacement of the file
  // tries again.
  void RemoveLeftoverTemporaries(const std::string& path);
  // `tell` is called the first time a file is written in place (see TextWriter).
  void WhenWritingInPlace(std::function<void()> tell) { in_place_.Set(std::move(tell)); }

  // Closes every open file, replacing the target of each file opened for writing. Throws
  // Failure at the first close that fails; files not yet closed stay open.
  void CloseAll();
  // Closes every open file after a failure: files opened for writing are dropped, their
  // targets left as they were, and no failure is raised.
  void AbandonAll() noexcept;
  bool HasOpenFiles() const { return !entries_.empty(); }

 private:
  using OpenFile = std::variant<TextReader, TextWriter, ByteFile>;
  struct Entry {
    std::string path;
    OpenFile file;
  };

  template <typename File, typename... Arguments>
  File& Keep(const std::string& path, Arguments&&... arguments);
  ByteFile& OpenBytes(const std::string& path, bool create, UpdateUse use);
  void Close(Entry& entry);
  static FileHandle ReadHandleOf(const OpenFile& file);

  FileSystem& fs_;
  FileNames& names_;
  UnsyncedDirectories& unsynced_;
  InPlaceNotice in_place_;
  std::deque<Entry> entries_;  // a deque, so that a file handed out stays where it is
};

}  // namespace hg
