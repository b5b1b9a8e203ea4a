// Finding the RA directory's files whatever the case of their names. On a file system that
// tells case apart, an existing file whose name equals the wanted name without regard to
// ASCII case is used whatever its spelling: the name in capitals first, then in lower case,
// and only when neither exists the first match in byte order of a listing of the directory,
// so that every program means the same file. A look at a spelling or a listing that fails
// fails the lookup, so that no file is made beside one that could not be seen; a file that
// has to be created gets the spelling asked for. Where the file system ignores case (Windows),
// an existing file is named as the disk spells it, so that a reason names it as it is.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "common/file_system.h"

namespace hg {

// The lookup of one run. A directory is listed at most once in it: the listing is kept, and
// kept true with the files the run itself creates, renames and deletes, which it is told
// of.
class FileNames {
 public:
  explicit FileNames(FileSystem& fs) : fs_(fs) {}
  FileNames(const FileNames&) = delete;
  FileNames& operator=(const FileNames&) = delete;

  // The resolved name: the path of the existing file that `path` names without regard to
  // case, else `path`.
  std::string Resolve(const std::string& path);

  // The run made a file at `path`, or renamed one to it.
  void NoteExists(const std::string& path) { Note(path, true); }
  // The run deleted the file at `path`.
  void NoteDeleted(const std::string& path) { Note(path, false); }

 private:
  const std::vector<std::string>& ListingOf(const std::string& directory, const std::string& path);
  void Note(const std::string& path, bool exists);

  FileSystem& fs_;
  std::map<std::string, std::vector<std::string>> listings_;
};

// The same lookup for a single question, keeping no listing.
std::string ResolveFileName(FileSystem& fs, const std::string& path);

// What `path` names; a look that fails throws Failure with the system's reason.
FileKind KindOf(FileSystem& fs, const std::string& path);

// Where the file name of `path` begins, after its directory and separator.
size_t NameStart(const std::string& path);

// The path with its file name in capitals, or in lower case (ASCII letters only).
std::string InCapitals(const std::string& path);
std::string InLowerCase(const std::string& path);

// The name of the temporary that a replacement of the file called `name` writes beside it.
inline std::string TemporaryNameOf(std::string_view name) {
  std::string temporary(".");
  return temporary.append(name).append(".hgtmp");
}

// Whether two names or paths are equal without regard to ASCII case.
bool SameIgnoringCase(std::string_view a, std::string_view b);

}  // namespace hg
