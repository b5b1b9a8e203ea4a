// Environment lookup by exact, case-sensitive name; a test gives its own values
// (tests/support/map_environment.h).
#pragma once

#include <optional>
#include <string>

namespace hg {

class Environment {
 public:
  virtual ~Environment() = default;
  virtual std::optional<std::string> Lookup(const std::string& name) const = 0;
};

class ProcessEnvironment : public Environment {
 public:
  std::optional<std::string> Lookup(const std::string& name) const override;
};

// The RA directory that the RA variable names, as the platform reads it; empty when the
// variable is missing.
std::string RaVariable(const Environment& environment);

}  // namespace hg
