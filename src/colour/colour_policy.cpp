#include "colour/colour_policy.h"

#include <optional>
#include <string>

namespace webtally {
namespace {

// An empty value is treated like an unset one for both variables: shells
// make it easy to export a variable as "" by accident, and NO_COLOR's own
// convention already reads "" as not set.
bool setAndNonEmpty(const std::optional<std::string>& value) { return value && !value->empty(); }

}  // namespace

bool colourWanted(bool stdoutIsTerminal, const Environment& env) {
  const std::optional<std::string> force = env.get("CLICOLOR_FORCE");
  if (setAndNonEmpty(force) && *force != "0") return true;
  return stdoutIsTerminal && !setAndNonEmpty(env.get("NO_COLOR"));
}

bool fullScreenColourWanted(const Environment& env) { return !setAndNonEmpty(env.get("NO_COLOR")); }

}  // namespace webtally
