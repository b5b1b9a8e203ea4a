#include "common/environment.h"

#include "common/platform.h"

namespace hg {

std::optional<std::string> ProcessEnvironment::Lookup(const std::string& name) const {
  return platform::GetEnvironmentVariable(name);
}

std::optional<std::string> MapEnvironment::Lookup(const std::string& name) const {
  const auto found = values_.find(name);
  if (found == values_.end()) return std::nullopt;
  return found->second;
}

}  // namespace hg
