// A board that refuses a run, though nothing failed: a superuser's run that may not work
// there, or a lock another run held all the while this one waited. The program shows it as
// `<program>: <subject>: <reason>` under its own line.
#pragma once

#include <string>

namespace hg {

struct Refusal {
  std::string subject;  // the directory or the lock file, as found
  std::string reason;
};

}  // namespace hg
