#include "platform/system_commands.h"

namespace webtally {

std::optional<std::string> makeDirectoryCommand(const std::string& hostPath) {
  // Inside single quotes the shell takes every byte as it is but the quote
  // itself, which is written as: end the quotes, an escaped quote, quotes
  // again. The path is told from the root, so it never reads as an option.
  std::string quoted = "'";
  for (char c : hostPath) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return "mkdir -p " + quoted + "'";
}

char ownPathSeparator() { return '/'; }

}  // namespace webtally
