// The temporaries of unfinished replacements, kept where a signal handler can reach them
// without allocating or locking: a terminating signal removes them before the program ends,
// so that no half-written `.NAME.hgtmp` stays in the RA directory.
//
// POSIX keeps a temporary as the descriptor of its directory and its name there, so that
// the handler removes it with unlinkat from that very directory; Windows keeps its path.
#pragma once

#include <string>

namespace hg::platform {

// Remembers a temporary until Forget; a name too long, or more temporaries than there are
// slots, are simply not remembered (the next run removes a leftover by name anyway). The
// descriptor must stay open while the temporary is remembered.
void RememberTemporary(int directory, const std::string& name);
void ForgetTemporary(int directory, const std::string& name);
// Calls `remove` for every temporary remembered with a descriptor; safe in a signal handler
// when `remove` is.
void ForEachTemporary(void (*remove)(int directory, const char* name));

// The same by full path.
void RememberTemporary(const std::string& path);
void ForgetTemporary(const std::string& path);
void ForEachTemporary(void (*remove)(const char* path));

}  // namespace hg::platform
