// The superuser's way to the RA directory (POSIX only): the path walked one component at a
// time, as the board's files are, so that every link on it can be judged before the run
// trusts the directory it leads to.
#pragma once

#include <string>

#include "common/file_system.h"

namespace hg::platform {

// Opens the directory `path` names (a relative path from the working directory) with
// O_PATH|O_NOFOLLOW a component at a time, O_DIRECTORY on every component that is not a
// link, so that an automount point on the way is mounted as an ordinary open mounts it.
// Each link is read through its own descriptor and followed from the directory reached, at
// most 40 of them; `..` is the parent of the directory reached. On success `board` holds
// an O_PATH descriptor of the directory, `owner` its owner, group and mode, and `walked` its
// path as walked and every link met.
IoStatus WalkRaPath(const std::string& path, int& board, DirectoryOwner& owner, WalkedPath& walked);

}  // namespace hg::platform
