#include "platform/system_commands.h"

namespace webtally {

std::string makeDirectoryCommand(const std::string& hostPath) { return "mkdir -p '" + hostPath + "'"; }

}  // namespace webtally
