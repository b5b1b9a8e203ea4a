// An environment for tests that holds only the values it is given.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <utility>

#include "common/environment.h"

namespace hg::test {

class MapEnvironment : public Environment {
 public:
  MapEnvironment() = default;
  explicit MapEnvironment(std::map<std::string, std::string> values) : values_(std::move(values)) {}
  std::optional<std::string> Lookup(const std::string& name) const override;

 private:
  std::map<std::string, std::string> values_;
};

}  // namespace hg::test
