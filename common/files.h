// Opening, closing and deleting the RA directory's files. Every file a program has open is
// held in its FileTable; CloseAll closes them all. A file opened with OpenWrite is written to
// a temporary file beside its target and replaces the target only when it is closed, so a run
// that fails while writing leaves the target as it was.
//
// On a file system that tells case apart, an existing file whose name equals the wanted name
// without regard to ASCII case is used whatever its spelling: the name in capitals first,
// then in lower case, and only when neither exists the first match in byte order of a
// listing of the directory, so that every program means the same file. A listing that fails
// fails the open; a file that has to be created gets the spelling asked for.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "common/file_system.h"

namespace hg {

// What a step does with a file it opens for update.
enum class UpdateUse { kReads, kWrites };

// A file open for reading text from its first byte. Byte 26 ends the data for good.
class TextReader {
 public:
  static constexpr int kEnd = -1;
  TextReader(FileSystem& fs, FileHandle handle, std::string path);
  // The next byte of the data without consuming it, or kEnd.
  int Peek();
  void Advance() { ++position_; }
  // The bytes buffered from the read position to the end of the data or of the buffer,
  // reading more in when none are; empty only at the end of the data.
  std::string_view Buffered();
  void Consume(size_t count) { position_ += count; }
  // How many bytes the file holds beyond what was read in so far: room to make, no more.
  uint64_t UnreadSize();
  const std::string& path() const { return path_; }
  FileHandle handle() const { return handle_; }

 private:
  void Refill();

  FileSystem& fs_;
  FileHandle handle_;
  std::string path_;
  std::unique_ptr<char[]> buffer_;  // made once, and never cleared: only `held_` bytes count
  size_t held_ = 0;                 // the bytes the last read put in the buffer
  size_t position_ = 0;
  size_t data_end_ = 0;  // a byte 26 among the bytes held, else `held_`
  uint64_t offset_ = 0;
  bool ended_ = false;
};

// A file open for writing text. The bytes go to a temporary file that Commit renames over
// the target (the final target of a link at `path`); Abandon drops it.
class TextWriter {
 public:
  TextWriter(FileSystem& fs, FileHandle handle, std::string temporary, std::string target,
             std::string path);
  void Append(std::string_view bytes);
  void Commit();
  void Abandon() noexcept;
  // The file that Commit replaces.
  const std::string& target() const { return target_; }

 private:
  void WriteBytes(std::string_view bytes);
  [[noreturn]] void FailAndDiscard(const std::string& what);

  FileSystem& fs_;
  FileHandle handle_;
  std::string temporary_;
  std::string target_;
  std::string path_;  // as found, the name a failure gives
  std::string buffer_;
  uint64_t offset_ = 0;
  bool open_ = true;
};

// A file open for bytes at positions: read and written in place, or read only.
class ByteFile {
 public:
  ByteFile(FileSystem& fs, FileHandle handle, std::string path)
      : fs_(fs), handle_(handle), path_(std::move(path)) {}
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
};

// The files of one run: every file it has open, the name each was found by, and the
// listings of directories it had to look at, which it keeps true with its own creations and
// deletions, so that no directory is listed twice in a run.
class FileTable {
 public:
  explicit FileTable(FileSystem& fs) : fs_(fs) {}
  ~FileTable() { AbandonAll(); }
  FileTable(const FileTable&) = delete;
  FileTable& operator=(const FileTable&) = delete;

  FileSystem& fs() { return fs_; }

  // The path of the existing file that `path` names without regard to case, else `path`.
  std::string Resolve(const std::string& path);

  TextReader& OpenRead(const std::string& path);
  // Replaces the file, or the final target of a link in its place, when closed. A file that
  // the user could not write in place is refused.
  TextWriter& OpenWrite(const std::string& path);
  // Read-write, else write-only, else read-only; a missing file is created empty. A file
  // that the step writes is waited for while another program holds it against the
  // read-write open; one that it only reads takes the lesser access at once.
  ByteFile& OpenUpdate(const std::string& path, UpdateUse use = UpdateUse::kReads);
  // Read-only; a missing file fails and nothing is created.
  ByteFile& OpenBytes(const std::string& path);
  void Delete(const std::string& path);

  // Closes every open file, replacing the target of each file opened for writing. Throws
  // Failure at the first close that fails; files not yet closed stay open.
  void CloseAll();
  // Closes every open file after a failure: files opened for writing are dropped, their
  // targets left as they were, and no failure is raised.
  void AbandonAll() noexcept;
  bool HasOpenFiles() const { return !entries_.empty(); }

  // Forces to the disk the replacements and deletions the table has made since it last did,
  // directory by directory: what comes after may then rely on them.
  void MakeDurable();

  // A file that was made outside the table, kept true in a listing the table already has.
  void NoteCreated(const std::string& path) { NoteExists(path, true); }

  // The path as found of the file called `name` in any case, else `fallback`: a failure
  // after the file's close can still name it.
  std::string FoundPath(std::string_view name, const std::string& fallback) const;

 private:
  using OpenFile = std::variant<TextReader, TextWriter, ByteFile>;
  struct Entry {
    std::string path;
    OpenFile file;
  };

  template <typename File, typename... Arguments>
  File& Keep(const std::string& path, Arguments&&... arguments);
  ByteFile& OpenBytes(const std::string& path, bool create, UpdateUse use);
  std::vector<std::string>& ListingOf(const std::string& directory, const std::string& path);
  void NoteFound(const std::string& path);
  void NoteExists(const std::string& path, bool exists);
  void NoteChanged(const std::string& path);
  void Close(Entry& entry);
  static FileHandle ReadHandleOf(const OpenFile& file);

  FileSystem& fs_;
  std::deque<Entry> entries_;  // a deque, so that a file handed out stays where it is
  std::vector<std::string> found_;
  std::map<std::string, std::vector<std::string>> listings_;
  std::vector<std::string> unsynced_;  // directories changed since MakeDurable
};

// The lookup of FileTable::Resolve on its own, for a single question.
std::string ResolveFileName(FileSystem& fs, const std::string& path);

}  // namespace hg
