// Environment lookup by exact, case-sensitive name.
#pragma once

#include <map>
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

class MapEnvironment : public Environment {
 public:
  MapEnvironment() = default;
  explicit MapEnvironment(std::map<std::string, std::string> values) : values_(std::move(values)) {}
  std::optional<std::string> Lookup(const std::string& name) const override;

 private:
  std::map<std::string, std::string> values_;
};

}  // namespace hg
