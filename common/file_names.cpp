#include "common/file_names.h"

#include <algorithm>
#include <optional>

#include "common/failure.h"
#include "common/platform.h"

namespace hg {

namespace {

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// The path with its file name in the case that `convert` gives.
std::string Respelt(const std::string& path, char (*convert)(char)) {
  std::string spelt = path;
  for (size_t i = NameStart(path); i < spelt.size(); ++i) spelt[i] = convert(spelt[i]);
  return spelt;
}

// The name in capitals, else in lower case, when a file has it.
std::optional<std::string> ExistingCapitalsOrLowerCase(FileSystem& fs, const std::string& path) {
  for (const std::string& spelt : {InCapitals(path), InLowerCase(path)}) {
    if (KindOf(fs, spelt) != FileKind::kMissing) return spelt;
  }
  return std::nullopt;
}

// The first name in byte order of a listing of the directory of `path` that matches its
// name, else `path`.
std::string FirstMatchIn(const std::vector<std::string>& names, const std::string& path) {
  const size_t start = NameStart(path);
  const std::string_view wanted = std::string_view(path).substr(start);
  const std::string* first = nullptr;
  for (const std::string& name : names) {
    if (SameIgnoringCase(name, wanted) && (first == nullptr || name < *first)) first = &name;
  }
  return first == nullptr ? path : path.substr(0, start) + *first;
}

std::vector<std::string> List(FileSystem& fs, const std::string& directory, const std::string& path) {
  std::vector<std::string> names;
  const IoStatus status = fs.List(directory, names);
  // Neither spelling is there and the others cannot be looked at: the file cannot be found.
  if (!status.ok()) FailOn(path, status.error, status.code);
  return names;
}

}  // namespace

FileKind KindOf(FileSystem& fs, const std::string& path) {
  FileKind kind = FileKind::kMissing;
  const IoStatus status = fs.Kind(path, kind);
  if (!status.ok()) FailOn(path, status.error, status.code);
  return kind;
}

size_t NameStart(const std::string& path) {
  for (size_t i = path.size(); i > 0; --i) {
    if (platform::IsDirectorySeparator(path[i - 1])) return i;
  }
  return 0;
}

std::string InCapitals(const std::string& path) { return Respelt(path, UpperAscii); }

std::string InLowerCase(const std::string& path) { return Respelt(path, LowerAscii); }

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return LowerAscii(x) == LowerAscii(y); });
}

std::string ResolveFileName(FileSystem& fs, const std::string& path) {
  FileNames once(fs);
  return once.Resolve(path);
}

// Where the file system ignores case every spelling of an existing file is found; the
// reasons name the one on disk.
std::string FileNames::Resolve(const std::string& path) {
  if (std::optional<std::string> spelt = ExistingCapitalsOrLowerCase(fs_, path)) return platform::NameOnDisk(*spelt);
  return FirstMatchIn(ListingOf(path.substr(0, NameStart(path)), path), path);
}

const std::vector<std::string>& FileNames::ListingOf(const std::string& directory, const std::string& path) {
  const auto listed = listings_.find(directory);
  if (listed != listings_.end()) return listed->second;
  return listings_.emplace(directory, List(fs_, directory, path)).first->second;
}

// Only a listing already made learns of the change; a directory not listed yet is listed as
// it then is.
void FileNames::Note(const std::string& path, bool exists) {
  const size_t start = NameStart(path);
  const auto listed = listings_.find(path.substr(0, start));
  if (listed == listings_.end()) return;
  std::vector<std::string>& names = listed->second;
  const std::string name = path.substr(start);
  const auto found = std::find(names.begin(), names.end(), name);
  if (exists && found == names.end()) names.push_back(name);
  if (!exists && found != names.end()) names.erase(found);
}

}  // namespace hg
