/*
 * Answers Environment lookups from an in-memory map that a test fills and changes, never from the
 * process itself; a missing name gives nullopt, while one set to an empty value gives an empty
 * string.
 */
#pragma once

#include <map>
#include <optional>
#include <string>

#include "platform/environment.h"

namespace webtally {

// A fixed set of variables, for tests.
class FakeEnvironment : public Environment {
 public:
  FakeEnvironment() = default;
  explicit FakeEnvironment(std::map<std::string, std::string> vars) : vars_(std::move(vars)) {}
  std::optional<std::string> get(const std::string& name) const override {
    auto it = vars_.find(name);
    if (it == vars_.end()) return std::nullopt;
    return it->second;
  }
  void set(const std::string& name, const std::string& value) { vars_[name] = value; }
  void unset(const std::string& name) { vars_.erase(name); }

 private:
  std::map<std::string, std::string> vars_;
};

}  // namespace webtally
