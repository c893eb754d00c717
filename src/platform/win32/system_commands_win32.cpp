#include "platform/system_commands.h"

namespace webtally {

// cmd's mkdir makes the missing directories above the last one by itself;
// double quotes keep a path with spaces, "&", "|", "<", ">" and "^" whole.
// Inside them cmd still expands "%NAME%" (and "!NAME!" where delayed
// expansion is on), with no escape that works there, and a name cannot
// hold a double quote or a line end: for such a name no command is given.
std::optional<std::string> makeDirectoryCommand(const std::string& hostPath) {
  for (char c : hostPath) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '%' || c == '!' || c == '"' || byte < 0x20) return std::nullopt;
  }
  return "mkdir \"" + hostPath + "\"";
}

std::string changeDirectoryCommand() { return "cd /d"; }

char ownPathSeparator() { return '\\'; }

std::optional<std::string> commandWord(const std::string& text) {
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '%' || c == '!' || c == '"' || byte < 0x20) return std::nullopt;
  }
  const bool plain = !text.empty() && text.find_first_of(" \t&|<>^()") == std::string::npos;
  return plain ? text : "\"" + text + "\"";
}

}  // namespace webtally
