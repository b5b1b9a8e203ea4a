// The temporaries of unfinished replacements, kept where a signal handler can reach them
// without allocating or locking: a terminating signal removes them before the program ends,
// so that no half-written `.NAME.hgtmp` stays in the RA directory.
#pragma once

#include <string>

namespace hg::platform {

// Remembers `path` until Forget; a path too long, or more paths than there are slots, are
// simply not remembered (the next run removes a leftover by name anyway).
void RememberTemporary(const std::string& path);
void ForgetTemporary(const std::string& path);

// Calls `remove` for every remembered path; safe in a signal handler when `remove` is.
void ForEachTemporary(void (*remove)(const char* path));

}  // namespace hg::platform
