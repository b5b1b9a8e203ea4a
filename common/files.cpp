#include "common/files.h"

#include <algorithm>
#include <span>
#include <utility>
#include <vector>

#include "common/failure.h"
#include "common/platform.h"

namespace hg {

namespace {

constexpr size_t kChunk = 64 * 1024;
constexpr int kEndOfData = 26;

// A limit as a reason names it: "4 MiB", "64 KiB", else in bytes.
std::string SizeText(uint64_t bytes) {
  if (bytes % kMiB == 0) return std::to_string(bytes / kMiB) + " MiB";
  if (bytes % kKiB == 0) return std::to_string(bytes / kKiB) + " KiB";
  return std::to_string(bytes) + " bytes";
}

}  // namespace

void HeldHandle::Close(const Stage& stage, const std::string& path) {
  open_ = false;
  const IoStatus status = fs_->Close(handle_);
  if (!status.ok()) FailUnder(stage, path, status.error, status.code);
}

TextReader::TextReader(FileSystem& fs, FileHandle handle, std::string path, ReadLimits limits, const Stage& use)
    : fs_(fs),
      handle_(fs, handle),
      path_(std::move(path)),
      limits_(limits),
      use_(use),
      buffer_(std::make_unique_for_overwrite<char[]>(kChunk)) {}

void TextReader::Fail(const std::string& reason) const { FailUnder(use_, path_, reason); }

void TextReader::FailTooLarge(uint64_t size) const {
  Fail(std::to_string(size) + " bytes is more than " + SizeText(limits_.bytes));
}

void TextReader::CheckLineLength(size_t length) const {
  if (length <= limits_.line) return;
  Fail("line " + std::to_string(lines_ + 1) + " is longer than " + std::to_string(limits_.line) + " bytes");
}

// The size is asked of the open file before its first byte is read, so that a large file,
// sparse or not, fails at once; the reads never go more than a byte past the limit, so
// that a file growing meanwhile fails as soon as it is beyond it.
void TextReader::Refill() {
  if (offset_ == 0) {
    const uint64_t size = fs_.SizeOf(handle_.get());
    if (size > limits_.bytes) FailTooLarge(size);
  }
  // One byte more than the limit leaves is asked for, to tell a file that has grown.
  const uint64_t left = limits_.bytes - offset_;
  const size_t want = left < kChunk ? static_cast<size_t>(left) + 1 : kChunk;
  size_t got = 0;
  const IoStatus status = fs_.Read(handle_.get(), offset_, buffer_.get(), want, got);
  if (!status.ok()) FailUnder(use_, path_, status.error, status.code);
  if (offset_ + got > limits_.bytes) FailTooLarge(std::max(fs_.SizeOf(handle_.get()), offset_ + got));
  held_ = got;
  offset_ += got;
  position_ = 0;
  data_end_ = std::min(std::string_view(buffer_.get(), held_).find(static_cast<char>(kEndOfData)), held_);
  if (held_ == 0) ended_ = true;
}

uint64_t TextReader::UnreadSize() {
  const uint64_t size = std::min(fs_.SizeOf(handle_.get()), limits_.bytes);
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

void InPlaceNotice::Tell() {
  if (!told_ && tell_) tell_();
  told_ = true;
}

TextWriter::TextWriter(FileSystem& fs, FileHandle handle, std::string temporary, std::string target,
                       std::string path, Place place, const Stage& use)
    : fs_(fs),
      handle_(handle),
      temporary_(std::move(temporary)),
      target_(std::move(target)),
      path_(std::move(path)),
      place_(place),
      use_(use),
      in_place_(temporary_.empty()) {}

TextWriter::TextWriter(TextWriter&& other) noexcept
    : fs_(other.fs_),
      handle_(other.handle_),
      temporary_(std::move(other.temporary_)),
      target_(std::move(other.target_)),
      path_(std::move(other.path_)),
      place_(other.place_),
      use_(other.use_),
      buffer_(std::move(other.buffer_)),
      offset_(other.offset_),
      open_(std::exchange(other.open_, false)),
      in_place_(other.in_place_) {
  other.temporary_.clear();
}

void TextWriter::Append(std::string_view bytes) {
  if (in_place_) {
    // The whole text is held for the write at the commit; memory run out fails the write.
    DecideUnder(use_, path_, [&] { buffer_.append(bytes); });
    return;
  }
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
  if (!status.ok()) FailAndDiscard(status);
  offset_ += bytes.size();
}

void TextWriter::FailAndDiscard(const IoStatus& status) {
  Rollback();
  FailUnder(use_, path_, status.error, status.code);
}

void TextWriter::Commit() {
  if (in_place_) return WriteInPlace();
  if (!buffer_.empty()) WriteBytes(buffer_);
  buffer_.clear();
  IoStatus status = fs_.Sync(handle_);
  if (!status.ok()) FailAndDiscard(status);
  open_ = false;
  status = fs_.Close(handle_);
  if (!status.ok()) FailAndDiscard(status);
  status = fs_.Rename(temporary_, target_);
  if (!status.ok() && platform::RefusesNewFiles(status)) return WriteTemporaryInPlace();
  if (!status.ok()) FailAndDiscard(status);
  temporary_.clear();
  place_.names.NoteExists(target_);
  place_.unsynced.Note(target_);
}

// One write from the first byte, then the file cut to the text: a reader sees the old text
// or the new one until the write, and after a failure the file keeps what had reached it.
void TextWriter::WriteInPlace() {
  IoStatus status = fs_.Write(handle_, 0, buffer_.data(), buffer_.size());
  if (status.ok()) status = fs_.Truncate(handle_, buffer_.size());
  if (status.ok()) status = fs_.Sync(handle_);
  if (!status.ok()) FailAndDiscard(status);
  open_ = false;
  status = fs_.Close(handle_);
  if (!status.ok()) FailAndDiscard(status);
}

// The rename over the target was refused (a sticky directory, the target another user's):
// the text the temporary holds is written over the target in place, and the temporary goes.
void TextWriter::WriteTemporaryInPlace() {
  FileHandle target = -1;
  const IoStatus status = fs_.Open(target_, Access::kWrite, {}, target);
  if (!status.ok()) FailAndDiscard(status);
  handle_ = target;
  open_ = true;
  in_place_ = true;
  place_.notice.Tell();
  buffer_ = ReadTemporary();
  WriteInPlace();
  // A temporary that cannot be removed is a leftover, which a later run removes.
  fs_.Remove(temporary_);
  temporary_.clear();
}

std::string TextWriter::ReadTemporary() {
  FileHandle handle = -1;
  IoStatus status = fs_.Open(temporary_, Access::kRead, {}, handle);
  if (!status.ok()) FailAndDiscard(status);
  std::string text(fs_.SizeOf(handle), '\0');
  size_t got = 0;
  for (;;) {
    if (got == text.size()) text.resize(got + kChunk);
    size_t read = 0;
    status = fs_.Read(handle, got, text.data() + got, text.size() - got, read);
    if (!status.ok() || read == 0) break;
    got += read;
  }
  const IoStatus closed = fs_.Close(handle);
  if (status.ok()) status = closed;
  if (!status.ok()) FailAndDiscard(status);
  text.resize(got);
  return text;
}

void TextWriter::Rollback() noexcept {
  if (open_) fs_.Close(handle_);
  open_ = false;
  if (!temporary_.empty()) fs_.Remove(temporary_);
  temporary_.clear();
}

std::string FileTable::Resolve(const std::string& path, const Stage& open) {
  return DecideUnder(open, path, [&] { return names_.Resolve(path); });
}

TextReader FileTable::Read(const std::string& path, ReadLimits limits, const Stage& open, const Stage& use) {
  const std::string actual = Resolve(path, open);
  FileHandle handle = -1;
  const IoStatus status = fs_.Open(actual, Access::kRead, {}, handle);
  if (!status.ok()) FailUnder(open, actual, status.error, status.code);
  return TextReader(fs_, handle, actual, limits, use);
}

TextWriter FileTable::Replace(const std::string& path, const Stage& open, const Stage& use) {
  const std::string actual = Resolve(path, open);
  std::string target;
  IoStatus status = fs_.ReplacementTarget(actual, target);
  if (!status.ok()) FailUnder(open, actual, status.error, status.code);
  FileKind kind = FileKind::kMissing;
  status = fs_.Kind(target, kind);
  if (!status.ok()) FailUnder(open, actual, status.error, status.code);
  if (kind == FileKind::kDirectory) FailUnder(open, actual, "is a directory");
  if (kind == FileKind::kOther) FailUnder(open, actual, "not a regular file");
  FileHandle handle = -1;
  std::string temporary;
  status = fs_.CreateTemporary(target, temporary, handle);
  if (!status.ok() && platform::RefusesNewFiles(status)) {
    // No new file may be made there: the file itself is opened, for its text to be written
    // over it at the commit. A file that is not there still fails here.
    status = fs_.Open(target, Access::kWrite, {}, handle);
    if (!status.ok()) FailUnder(open, actual, status.error, status.code);
    in_place_.Tell();
  }
  if (!status.ok()) FailUnder(open, actual, status.error, status.code);
  return TextWriter(fs_, handle, temporary, target, actual, {names_, unsynced_, in_place_}, use);
}

ByteFile FileTable::Update(const std::string& path, const Stage& open, const Stage& use, UpdateUse update) {
  return OpenBytes(path, true, update, open, use);
}

ByteFile FileTable::ReadBytes(const std::string& path, const Stage& open, const Stage& use) {
  return OpenBytes(path, false, UpdateUse::kReads, open, use);
}

ByteFile FileTable::OpenBytes(const std::string& path, bool create, UpdateUse use, const Stage& open,
                              const Stage& use_stage) {
  const std::string actual = Resolve(path, open);
  FileHandle handle = -1;
  // A log made by this run has its directory fsynced before a step that relies on it.
  const bool made = create && DecideUnder(open, actual, [&] { return KindOf(fs_, actual); }) == FileKind::kMissing;
  // An update takes what access it can get; a log that RA keeps read-only is still read.
  static constexpr Access kUpdate[] = {Access::kReadWrite, Access::kWrite, Access::kRead};
  const std::span<const Access> accesses = create ? std::span(kUpdate) : std::span(kUpdate).last(1);
  IoStatus status;
  IoStatus refused;  // the read-write open's failure, which a lesser access answers to
  Access taken = accesses.front();
  for (const Access access : accesses) {
    // A file held against writing is waited for only where the step will write it; a
    // lesser access would only fail later. The last try waits as every open does.
    const bool waits = access == accesses.back() || (use == UpdateUse::kWrites && access == Access::kReadWrite);
    taken = access;
    status = fs_.Open(actual, access, {.create = create, .fallBack = !waits, .lockedRanges = true}, handle);
    if (status.ok() || status.held) break;
    if (access == Access::kReadWrite) refused = status;
  }
  if (!status.ok()) FailUnder(open, actual, status.error, status.code);
  if (create) names_.NoteExists(actual);
  if (made) unsynced_.Note(actual);
  return ByteFile(fs_, handle, actual, taken, refused, use_stage);
}

void FileTable::Delete(const std::string& path, const Stage& stage) {
  const std::string actual = Resolve(path, stage);
  const FileKind kind = DecideUnder(stage, actual, [&] { return KindOf(fs_, actual); });
  if (kind == FileKind::kMissing) FailUnder(stage, actual, "no such file");
  if (kind == FileKind::kDirectory) FailUnder(stage, actual, "is a directory");
  const IoStatus status = fs_.Remove(actual);
  if (!status.ok()) FailUnder(stage, actual, status.error, status.code);
  names_.NoteDeleted(actual);
  unsynced_.Note(actual);
}

void FileTable::RemoveLeftoverTemporaries(const std::string& path) {
  std::vector<std::string> spellings{InCapitals(path), InLowerCase(path)};
  try {
    spellings.push_back(names_.Resolve(path));
  } catch (const Failure&) {
    // A directory that cannot be listed: the spellings tried are those that need none.
  }
  std::sort(spellings.begin(), spellings.end());
  spellings.erase(std::unique(spellings.begin(), spellings.end()), spellings.end());
  for (const std::string& spelt : spellings) {
    const size_t start = NameStart(spelt);
    const std::string temporary = spelt.substr(0, start) + TemporaryNameOf(spelt.substr(start));
    FileKind kind = FileKind::kMissing;
    if (!fs_.Kind(temporary, kind).ok() || kind == FileKind::kMissing) continue;
    if (fs_.Remove(temporary).ok()) names_.NoteDeleted(temporary);
  }
}

size_t ByteFile::Read(uint64_t offset, char* buffer, size_t size) {
  if (access_ == Access::kWrite) FailUnder(use_, path_, refusal_.error, refusal_.code);
  size_t got = 0;
  const IoStatus status = fs_.Read(handle_.get(), offset, buffer, size, got);
  if (!status.ok()) FailUnder(use_, path_, status.error, status.code);
  return got;
}

void ByteFile::Write(uint64_t offset, const char* data, size_t size) {
  if (access_ == Access::kRead && !refusal_.ok()) FailUnder(use_, path_, refusal_.error, refusal_.code);
  const IoStatus status = fs_.Write(handle_.get(), offset, data, size);
  if (!status.ok()) FailUnder(use_, path_, status.error, status.code);
}

void ByteFile::Sync() {
  const IoStatus status = fs_.Sync(handle_.get());
  if (!status.ok()) FailUnder(use_, path_, status.error, status.code);
}

}  // namespace hg
