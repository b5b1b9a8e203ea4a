// Paths walked one component at a time (POSIX only): the superuser's way to the RA
// directory, walked as the board's files are, so that every link on it can be judged before
// the run trusts the directory it leads to; and what both walks share.
#pragma once

#include <deque>
#include <string>
#include <utility>

#include "common/file_system.h"

namespace hg::platform {

// A descriptor closed with its holder unless released.
class Descriptor {
 public:
  Descriptor() = default;
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Descriptor& operator=(Descriptor&& other) noexcept {
    std::swap(fd_, other.fd_);
    return *this;
  }
  ~Descriptor();
  int get() const { return fd_; }
  int release() { return std::exchange(fd_, -1); }

 private:
  int fd_ = -1;
};

// Puts the components of `text`, split at each '/', before those still to walk in `parts`.
void SplitInto(std::deque<std::string>& parts, const std::string& text);

// The text of the link open at `fd` (an O_PATH descriptor of the link itself).
IoStatus ReadLinkText(int fd, std::string& text);

// Opens the directory `path` names (a relative path from the working directory) with
// O_PATH|O_NOFOLLOW a component at a time, O_DIRECTORY on every component that is not a
// link, so that an automount point on the way is mounted as an ordinary open mounts it.
// Each link is read through its own descriptor and followed from the directory reached, at
// most 40 of them; `..` is the parent of the directory reached. On success `board` holds
// an O_PATH descriptor of the directory, `owner` its owner, group and mode, and `walked` its
// path as walked and every link met.
IoStatus WalkRaPath(const std::string& path, int& board, DirectoryOwner& owner, WalkedPath& walked);

}  // namespace hg::platform
