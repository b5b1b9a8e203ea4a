#include "common/files.h"

#include <algorithm>

#include "common/failure.h"
#include "common/platform.h"

namespace hg {

namespace {

constexpr size_t kChunk = 64 * 1024;
constexpr int kEndOfData = 26;

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return LowerAscii(x) == LowerAscii(y); });
}

size_t NameStart(const std::string& path) {
  for (size_t i = path.size(); i > 0; --i) {
    if (platform::IsDirectorySeparator(path[i - 1])) return i;
  }
  return 0;
}

// The path with its file name in the case that `convert` gives.
std::string Respelt(const std::string& path, char (*convert)(char)) {
  std::string spelt = path;
  for (size_t i = NameStart(path); i < spelt.size(); ++i) spelt[i] = convert(spelt[i]);
  return spelt;
}

[[noreturn]] void FailWith(const std::string& path, const IoStatus& status) { FailOn(path, status.error); }

bool IsOpen(FileTable& files, const std::string& path) {
  return std::any_of(files.entries().begin(), files.entries().end(),
                     [&](const FileTable::Entry& entry) { return SameIgnoringCase(entry.path, path); });
}

}  // namespace

TextReader::TextReader(FileSystem& fs, FileHandle handle, std::string path)
    : fs_(fs), handle_(handle), path_(std::move(path)) {}

void TextReader::Refill() {
  buffer_.resize(kChunk);
  size_t got = 0;
  const IoStatus status = fs_.Read(handle_, offset_, buffer_.data(), buffer_.size(), got);
  if (!status.ok()) FailWith(path_, status);
  buffer_.resize(got);
  offset_ += got;
  position_ = 0;
  data_end_ = std::min(buffer_.find(static_cast<char>(kEndOfData)), buffer_.size());
  if (got == 0) ended_ = true;
}

int TextReader::Peek() {
  if (!ended_ && position_ >= buffer_.size()) Refill();
  if (!ended_ && position_ == data_end_) ended_ = true;
  if (ended_) return kEnd;
  return static_cast<unsigned char>(buffer_[position_]);
}

std::string_view TextReader::Buffered() {
  if (Peek() == kEnd) return {};
  return std::string_view(buffer_).substr(position_, data_end_ - position_);
}

TextWriter::TextWriter(FileSystem& fs, FileHandle handle, std::string temporary, std::string target,
                       std::string path)
    : fs_(fs),
      handle_(handle),
      temporary_(std::move(temporary)),
      target_(std::move(target)),
      path_(std::move(path)) {}

void TextWriter::Append(std::string_view bytes) {
  buffer_.append(bytes);
  if (buffer_.size() >= kChunk) WriteBuffer();
}

void TextWriter::WriteBuffer() {
  const IoStatus status = fs_.Write(handle_, offset_, buffer_.data(), buffer_.size());
  if (!status.ok()) FailAndDiscard(status.error);
  offset_ += buffer_.size();
  buffer_.clear();
}

void TextWriter::FailAndDiscard(const std::string& what) {
  Abandon();
  FailOn(path_, what);
}

void TextWriter::Commit() {
  if (!buffer_.empty()) WriteBuffer();
  IoStatus status = fs_.Flush(handle_);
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

FileTable::~FileTable() { AbandonAll(*this); }

void FileTable::NoteFound(const std::string& path) {
  if (std::find(found_.begin(), found_.end(), path) == found_.end()) found_.push_back(path);
}

std::string FileTable::FoundPath(std::string_view name, const std::string& fallback) const {
  for (const std::string& path : found_) {
    if (SameIgnoringCase(std::string_view(path).substr(NameStart(path)), name)) return path;
  }
  return fallback;
}

std::string ResolveFileName(FileSystem& fs, const std::string& path) {
  for (const std::string& spelt : {Respelt(path, UpperAscii), Respelt(path, LowerAscii)}) {
    if (fs.Kind(spelt) != FileKind::kMissing) return spelt;
  }
  const size_t start = NameStart(path);
  const std::string directory = path.substr(0, start);
  const std::string_view wanted = std::string_view(path).substr(start);
  std::vector<std::string> names;
  const IoStatus status = fs.List(directory, names);
  // Neither spelling is there and the others cannot be looked at: the file cannot be found.
  if (!status.ok()) FailWith(path, status);
  const std::string* first = nullptr;
  for (const std::string& name : names) {
    if (SameIgnoringCase(name, wanted) && (first == nullptr || name < *first)) first = &name;
  }
  return first == nullptr ? path : directory + *first;
}

TextReader& OpenRead(FileTable& files, const std::string& path) {
  const std::string actual = ResolveFileName(files.fs(), path);
  files.NoteFound(actual);
  FileHandle handle = -1;
  const IoStatus status = files.fs().Open(actual, Access::kRead, false, handle);
  if (!status.ok()) FailWith(actual, status);
  FileTable::Entry entry;
  entry.reader = std::make_unique<TextReader>(files.fs(), handle, actual);
  entry.path = actual;
  files.entries().push_back(std::move(entry));
  return *files.entries().back().reader;
}

TextWriter& OpenWrite(FileTable& files, const std::string& path) {
  const std::string actual = ResolveFileName(files.fs(), path);
  files.NoteFound(actual);
  if (IsOpen(files, actual)) FailOn(actual, "already open");
  std::string target;
  IoStatus status = files.fs().ReplacementTarget(actual, target);
  if (!status.ok()) FailWith(actual, status);
  const FileKind kind = files.fs().Kind(target);
  if (kind == FileKind::kDirectory) FailOn(actual, "is a directory");
  if (kind == FileKind::kOther) FailOn(actual, "not a regular file");
  FileHandle handle = -1;
  std::string temporary;
  status = files.fs().CreateTemporary(target, temporary, handle);
  if (!status.ok()) FailWith(actual, status);
  FileTable::Entry entry;
  entry.writer = std::make_unique<TextWriter>(files.fs(), handle, temporary, target, actual);
  entry.path = actual;
  files.entries().push_back(std::move(entry));
  return *files.entries().back().writer;
}

ByteFile& OpenUpdate(FileTable& files, const std::string& path) {
  const std::string actual = ResolveFileName(files.fs(), path);
  files.NoteFound(actual);
  FileHandle handle = -1;
  IoStatus status;
  for (const Access access : {Access::kReadWrite, Access::kWrite, Access::kRead}) {
    status = files.fs().Open(actual, access, true, handle);
    if (status.ok()) break;
  }
  if (!status.ok()) FailWith(actual, status);
  FileTable::Entry entry;
  entry.bytes = std::make_unique<ByteFile>(files.fs(), handle, actual);
  entry.path = actual;
  files.entries().push_back(std::move(entry));
  return *files.entries().back().bytes;
}

void DeleteFile(FileTable& files, const std::string& path) {
  const std::string actual = ResolveFileName(files.fs(), path);
  files.NoteFound(actual);
  const FileKind kind = files.fs().Kind(actual);
  if (kind == FileKind::kMissing) FailOn(actual, "no such file");
  if (kind == FileKind::kDirectory) FailOn(actual, "is a directory");
  const IoStatus status = files.fs().Remove(actual);
  if (!status.ok()) FailWith(actual, status);
}

size_t ReadBytes(ByteFile& file, uint64_t offset, char* buffer, size_t size) {
  size_t got = 0;
  const IoStatus status = file.fs().Read(file.handle(), offset, buffer, size, got);
  if (!status.ok()) FailWith(file.path(), status);
  return got;
}

void WriteBytes(ByteFile& file, uint64_t offset, const char* data, size_t size) {
  const IoStatus status = file.fs().Write(file.handle(), offset, data, size);
  if (!status.ok()) FailWith(file.path(), status);
}

void SyncBytes(ByteFile& file) {
  const IoStatus status = file.fs().Flush(file.handle());
  if (!status.ok()) FailWith(file.path(), status);
}

void CloseAll(FileTable& files) {
  auto& entries = files.entries();
  while (!entries.empty()) {
    FileTable::Entry entry = std::move(entries.front());
    entries.erase(entries.begin());
    if (entry.writer) {
      entry.writer->Commit();
      continue;
    }
    const FileHandle handle = entry.reader ? entry.reader->handle() : entry.bytes->handle();
    const IoStatus status = files.fs().Close(handle);
    if (!status.ok()) FailWith(entry.path, status);
  }
}

void AbandonAll(FileTable& files) noexcept {
  for (FileTable::Entry& entry : files.entries()) {
    if (entry.writer) {
      entry.writer->Abandon();
    } else {
      files.fs().Close(entry.reader ? entry.reader->handle() : entry.bytes->handle());
    }
  }
  files.entries().clear();
}

}  // namespace hg
