#include "common/ra_path.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <deque>
#include <utility>
#include <vector>

namespace hg::platform {

Descriptor::~Descriptor() {
  if (fd_ >= 0) close(fd_);
}

void SplitInto(std::deque<std::string>& parts, const std::string& text) {
  std::vector<std::string> pieces;
  size_t start = 0;
  for (size_t slash = text.find('/'); slash != std::string::npos; slash = text.find('/', start)) {
    pieces.push_back(text.substr(start, slash - start));
    start = slash + 1;
  }
  pieces.push_back(text.substr(start));
  parts.insert(parts.begin(), pieces.begin(), pieces.end());
}

IoStatus ReadLinkText(int fd, std::string& text) {
  std::vector<char> buffer(256);
  for (;;) {
    const ssize_t n = readlinkat(fd, "", buffer.data(), buffer.size());
    if (n < 0) return {std::strerror(errno), static_cast<uint32_t>(errno)};
    if (static_cast<size_t>(n) < buffer.size()) {
      text.assign(buffer.data(), static_cast<size_t>(n));
      return {};
    }
    buffer.resize(buffer.size() * 2);
  }
}

namespace {

// The links a path may lead through before the walk gives up, as the kernel does.
constexpr int kMostLinks = 40;
// Each step opens the entry itself, never what a link in its place names.
constexpr int kStep = O_PATH | O_NOFOLLOW | O_CLOEXEC;

IoStatus ErrorOf(int code) { return {std::strerror(code), static_cast<uint32_t>(code)}; }
IoStatus LastError() { return ErrorOf(errno); }

struct Walk {
  Descriptor current;
  std::string where;  // the path walked to `current`, ending in '/'; empty: the working directory
  std::deque<std::string> parts;  // the components still to walk
  int links = 0;
  std::vector<LinkOnPath> met;
};

// An absolute path starts again from `/`, a relative one from the working directory.
IoStatus StartAt(Walk& walk, bool absolute) {
  walk.current = Descriptor(open(absolute ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (walk.current.get() < 0) return LastError();
  walk.where.clear();
  if (absolute) walk.where.push_back('/');
  return {};
}

// Notes the link open at `link` with the directory it lies in, and walks its text next.
IoStatus FollowLink(Walk& walk, const std::string& part, int link, const struct stat& info) {
  if (++walk.links > kMostLinks) return ErrorOf(ELOOP);
  std::string text;
  IoStatus status = ReadLinkText(link, text);
  if (!status.ok()) return status;
  struct stat parent {};
  if (fstat(walk.current.get(), &parent) != 0) return LastError();
  walk.met.push_back({walk.where + part, static_cast<uint32_t>(info.st_uid), static_cast<uint32_t>(parent.st_uid),
                      static_cast<uint32_t>(parent.st_mode & 07777)});
  if (!text.empty() && text.front() == '/') {
    status = StartAt(walk, true);
    if (!status.ok()) return status;
  }
  SplitInto(walk.parts, text);
  return {};
}

// One component: a directory is entered, a link followed; anything else ends the walk.
IoStatus Step(Walk& walk, const std::string& part) {
  const int directory = openat(walk.current.get(), part.c_str(), kStep | O_DIRECTORY);
  if (directory >= 0) {
    walk.current = Descriptor(directory);
    walk.where += part + "/";
    return {};
  }
  if (errno != ENOTDIR) return LastError();
  const Descriptor entry(openat(walk.current.get(), part.c_str(), kStep));
  if (entry.get() < 0) return LastError();
  struct stat info {};
  if (fstat(entry.get(), &info) != 0) return LastError();
  if (!S_ISLNK(info.st_mode)) return ErrorOf(ENOTDIR);
  return FollowLink(walk, part, entry.get(), info);
}

}  // namespace

IoStatus WalkRaPath(const std::string& path, int& board, DirectoryOwner& owner, WalkedPath& walked) {
  Walk walk;
  IoStatus status = StartAt(walk, !path.empty() && path.front() == '/');
  if (!status.ok()) return status;
  SplitInto(walk.parts, path);
  while (!walk.parts.empty()) {
    const std::string part = std::move(walk.parts.front());
    walk.parts.pop_front();
    if (part.empty() || part == ".") continue;
    status = Step(walk, part);
    if (!status.ok()) return status;
  }
  struct stat info {};
  if (fstat(walk.current.get(), &info) != 0) return LastError();
  owner = {info.st_uid, info.st_gid, static_cast<uint32_t>(info.st_mode & 07777)};
  walked = {walk.where.empty() ? "./" : walk.where, std::move(walk.met)};
  board = walk.current.release();
  return {};
}

}  // namespace hg::platform
