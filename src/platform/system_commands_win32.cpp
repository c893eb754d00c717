#include "platform/system_commands.h"

namespace webtally {

// cmd's mkdir makes the missing directories above the last one by itself;
// double quotes keep a path with spaces whole.
std::string makeDirectoryCommand(const std::string& hostPath) { return "mkdir \"" + hostPath + "\""; }

std::string commandWord(const std::string& text) {
  const bool plain = !text.empty() && text.find_first_of(" \t&|<>^()%!\"") == std::string::npos;
  // A path holds no double quote (Windows allows none in a name).
  return plain ? text : "\"" + text + "\"";
}

}  // namespace webtally
