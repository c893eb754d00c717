#pragma once

#include <optional>
#include <string>

#include "base/dos_path.h"

namespace webtally {

// Read access to environment variables.
class Environment {
 public:
  virtual ~Environment() = default;
  // The variable's value, or nothing when it is not set.
  virtual std::optional<std::string> get(const std::string& name) const = 0;
};

// The drives of DOS names as the environment maps them: drive X is the
// directory named by WEBTALLY_DRIVE_X.
inline DriveRoots driveRootsOf(const Environment& env) {
  return [&env](char letter) { return env.get(std::string("WEBTALLY_DRIVE_") + letter); };
}

// Where the program keeps its own state for the user it runs as, never a
// directory it publishes: $XDG_STATE_HOME/webtally (an absolute
// XDG_STATE_HOME), else $HOME/.local/state/webtally on POSIX systems;
// %LOCALAPPDATA%\webtally on Windows. Nothing when the environment names
// no such place.
std::optional<std::string> userStateDirectory(const Environment& env);

}  // namespace webtally
