/*
 * Reads variables of the running process through the platform layer; a missing RA variable is
 * treated as an empty one.
 */
#include "common/environment.h"

#include "common/platform.h"

namespace hg {

std::optional<std::string> ProcessEnvironment::Lookup(const std::string& name) const {
  return platform::GetEnvironmentVariable(name);
}

std::string RaVariable(const Environment& environment) {
  return platform::DirectoryOfRaValue(environment.Lookup("RA").value_or(""));
}

}  // namespace hg
