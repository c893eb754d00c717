#include "platform/system_commands.h"

namespace webtally {

// cmd's mkdir makes the missing directories above the last one by itself;
// double quotes keep a path with spaces whole.
std::string makeDirectoryCommand(const std::string& hostPath) { return "mkdir \"" + hostPath + "\""; }

}  // namespace webtally
