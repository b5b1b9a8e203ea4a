#include "common/files.h"

#include <algorithm>
#include <span>

#include "common/failure.h"
#include "common/platform.h"

namespace hg {

namespace {

constexpr size_t kChunk = 64 * 1024;
constexpr int kEndOfData = 26;

[[noreturn]] void FailWith(const std::string& path, const IoStatus& status) { FailOn(path, status.error); }

}  // namespace

TextReader::TextReader(FileSystem& fs, FileHandle handle, std::string path)
    : fs_(fs), handle_(handle), path_(std::move(path)), buffer_(std::make_unique_for_overwrite<char[]>(kChunk)) {}

void TextReader::Refill() {
  size_t got = 0;
  const IoStatus status = fs_.Read(handle_, offset_, buffer_.get(), kChunk, got);
  if (!status.ok()) FailWith(path_, status);
  held_ = got;
  offset_ += got;
  position_ = 0;
  data_end_ = std::min(std::string_view(buffer_.get(), held_).find(static_cast<char>(kEndOfData)), held_);
  if (held_ == 0) ended_ = true;
}

uint64_t TextReader::UnreadSize() {
  const uint64_t size = fs_.SizeOf(handle_);
  return size > offset_ ? size - offset_ : 0;
}

int TextReader::Peek() {
  if (!ended_ && position_ >= held_) Refill();
  if (!ended_ && position_ == data_end_) ended_ = true;
  if (ended_) return kEnd;
  return static_cast<unsigned char>(buffer_[position_]);
}

std::string_view TextReader::Buffered() {
  if (Peek() == kEnd) return {};
  return std::string_view(buffer_.get() + position_, data_end_ - position_);
}

TextWriter::TextWriter(FileSystem& fs, FileHandle handle, std::string temporary, std::string target,
                       std::string path)
    : fs_(fs),
      handle_(handle),
      temporary_(std::move(temporary)),
      target_(std::move(target)),
      path_(std::move(path)) {}

void TextWriter::Append(std::string_view bytes) {
  if (bytes.size() >= kChunk) {
    // Large text goes out as it is, after what is buffered: the buffer never grows past
    // a chunk and a large text is never copied.
    if (!buffer_.empty()) WriteBytes(buffer_);
    buffer_.clear();
    WriteBytes(bytes);
    return;
  }
  buffer_.append(bytes);
  if (buffer_.size() >= kChunk) {
    WriteBytes(buffer_);
    buffer_.clear();
  }
}

void TextWriter::WriteBytes(std::string_view bytes) {
  const IoStatus status = fs_.Write(handle_, offset_, bytes.data(), bytes.size());
  if (!status.ok()) FailAndDiscard(status.error);
  offset_ += bytes.size();
}

void TextWriter::FailAndDiscard(const std::string& what) {
  Abandon();
  FailOn(path_, what);
}

void TextWriter::Commit() {
  if (!buffer_.empty()) WriteBytes(buffer_);
  buffer_.clear();
  IoStatus status = fs_.Sync(handle_);
  if (!status.ok()) FailAndDiscard(status.error);
  open_ = false;
  status = fs_.Close(handle_);
  if (!status.ok()) FailAndDiscard(status.error);
  status = fs_.Rename(temporary_, target_);
  if (!status.ok()) FailAndDiscard(status.error);
  temporary_.clear();
}

void TextWriter::Abandon() noexcept {
  if (open_) fs_.Close(handle_);
  open_ = false;
  if (!temporary_.empty()) fs_.Remove(temporary_);
  temporary_.clear();
}

// The handle of a file that is read or updated in place: closing it is all there is to do.
FileHandle FileTable::ReadHandleOf(const OpenFile& file) {
  if (const TextReader* reader = std::get_if<TextReader>(&file)) return reader->handle();
  return std::get<ByteFile>(file).handle();
}

template <typename File, typename... Arguments>
File& FileTable::Keep(const std::string& path, Arguments&&... arguments) {
  Entry& entry = entries_.emplace_back(
      Entry{path, OpenFile(std::in_place_type<File>, fs_, std::forward<Arguments>(arguments)...)});
  return std::get<File>(entry.file);
}

TextReader& FileTable::OpenRead(const std::string& path) {
  const std::string actual = names_.Resolve(path);
  FileHandle handle = -1;
  const IoStatus status = fs_.Open(actual, Access::kRead, {}, handle);
  if (!status.ok()) FailWith(actual, status);
  return Keep<TextReader>(actual, handle, actual);
}

TextWriter& FileTable::OpenWrite(const std::string& path) {
  const std::string actual = names_.Resolve(path);
  for (const Entry& entry : entries_) {
    if (SameIgnoringCase(entry.path, actual)) FailOn(actual, "already open");
  }
  std::string target;
  IoStatus status = fs_.ReplacementTarget(actual, target);
  if (!status.ok()) FailWith(actual, status);
  const FileKind kind = fs_.Kind(target);
  if (kind == FileKind::kDirectory) FailOn(actual, "is a directory");
  if (kind == FileKind::kOther) FailOn(actual, "not a regular file");
  FileHandle handle = -1;
  std::string temporary;
  status = fs_.CreateTemporary(target, temporary, handle);
  if (!status.ok()) FailWith(actual, status);
  return Keep<TextWriter>(actual, handle, temporary, target, actual);
}

ByteFile& FileTable::OpenUpdate(const std::string& path, UpdateUse use) { return OpenBytes(path, true, use); }

ByteFile& FileTable::OpenBytes(const std::string& path) { return OpenBytes(path, false, UpdateUse::kReads); }

ByteFile& FileTable::OpenBytes(const std::string& path, bool create, UpdateUse use) {
  const std::string actual = names_.Resolve(path);
  FileHandle handle = -1;
  // An update takes what access it can get; a log that RA keeps read-only is still read.
  static constexpr Access kUpdate[] = {Access::kReadWrite, Access::kWrite, Access::kRead};
  const std::span<const Access> accesses = create ? std::span(kUpdate) : std::span(kUpdate).last(1);
  IoStatus status;
  for (const Access access : accesses) {
    // A file held against writing is waited for only where the step will write it; a
    // lesser access would only fail later. The last try waits as every open does.
    const bool waits = access == accesses.back() || (use == UpdateUse::kWrites && access == Access::kReadWrite);
    status = fs_.Open(actual, access, {.create = create, .fallBack = !waits, .lockedRanges = true}, handle);
    if (status.ok() || status.held) break;
  }
  if (!status.ok()) FailWith(actual, status);
  if (create) names_.NoteExists(actual);
  return Keep<ByteFile>(actual, handle, actual);
}

void FileTable::Delete(const std::string& path) {
  const std::string actual = names_.Resolve(path);
  const FileKind kind = fs_.Kind(actual);
  if (kind == FileKind::kMissing) FailOn(actual, "no such file");
  if (kind == FileKind::kDirectory) FailOn(actual, "is a directory");
  const IoStatus status = fs_.Remove(actual);
  if (!status.ok()) FailWith(actual, status);
  names_.NoteDeleted(actual);
  unsynced_.Note(actual);
}

size_t ByteFile::Read(uint64_t offset, char* buffer, size_t size) {
  size_t got = 0;
  const IoStatus status = fs_.Read(handle_, offset, buffer, size, got);
  if (!status.ok()) FailWith(path_, status);
  return got;
}

void ByteFile::Write(uint64_t offset, const char* data, size_t size) {
  const IoStatus status = fs_.Write(handle_, offset, data, size);
  if (!status.ok()) FailWith(path_, status);
}

void ByteFile::Sync() {
  const IoStatus status = fs_.Sync(handle_);
  if (!status.ok()) FailWith(path_, status);
}

void FileTable::Close(Entry& entry) {
  if (TextWriter* writer = std::get_if<TextWriter>(&entry.file)) {
    writer->Commit();
    names_.NoteExists(writer->target());
    unsynced_.Note(writer->target());
    return;
  }
  const IoStatus status = fs_.Close(ReadHandleOf(entry.file));
  if (!status.ok()) FailWith(entry.path, status);
}

void FileTable::CloseAll() {
  while (!entries_.empty()) {
    Entry entry = std::move(entries_.front());
    entries_.pop_front();
    Close(entry);
  }
}

void FileTable::AbandonAll() noexcept {
  for (Entry& entry : entries_) {
    if (TextWriter* writer = std::get_if<TextWriter>(&entry.file)) {
      writer->Abandon();
    } else {
      fs_.Close(ReadHandleOf(entry.file));
    }
  }
  entries_.clear();
}

}  // namespace hg
