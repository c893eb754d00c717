/*
 * Looks up environment variables and picks the program's state directory from them: XDG_STATE_HOME
 * first, then HOME, and nothing when neither holds an absolute path.
 */
#include <cstdlib>

#include "platform/process_environment.h"

namespace webtally {

std::optional<std::string> ProcessEnvironment::get(const std::string& name) const {
  const char* value = std::getenv(name.c_str());
  if (value == nullptr) return std::nullopt;
  // Copied, because a later setenv may change what getenv points to.
  return std::string(value);
}

std::optional<std::string> userStateDirectory(const Environment& env) {
  // A relative XDG_STATE_HOME is to be ignored, as the base directory
  // convention says.
  if (const auto state = env.get("XDG_STATE_HOME"); state && !state->empty() && state->front() == '/') {
    // "/" gives "/webtally", without a doubled slash.
    return *state + (state->back() == '/' ? "" : "/") + "webtally";
  }
  if (const auto home = env.get("HOME"); home && !home->empty() && home->front() == '/') {
    return *home + (home->back() == '/' ? "" : "/") + ".local/state/webtally";
  }
  return std::nullopt;
}

}  // namespace webtally
