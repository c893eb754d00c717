/*
 * Answers lookups from the process's own variables, where a variable set to nothing still counts
 * as set.
 */
#include "platform/environment_posix.h"

#include <cstdlib>

namespace webtally {

std::optional<std::string> ProcessEnvironment::get(const std::string& name) const {
  const char* value = std::getenv(name.c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

}  // namespace webtally
