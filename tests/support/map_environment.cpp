/*
 * Looks names up in a map; a variable set to an empty value still counts as found.
 */
#include "tests/support/map_environment.h"

namespace hg::test {

std::optional<std::string> MapEnvironment::Lookup(const std::string& name) const {
  const auto found = values_.find(name);
  if (found == values_.end()) return std::nullopt;
  return found->second;
}

}  // namespace hg::test
