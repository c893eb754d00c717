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

std::string changeDirectoryCommand() { return "cd"; }

char ownPathSeparator() { return '/'; }

std::optional<std::string> commandWord(const std::string& text) {
  const bool plain = !text.empty() && text.find_first_not_of(
                                          "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                          "0123456789_-.,/+=:@%") == std::string::npos;
  if (plain) return text;
  // Inside single quotes only the quote itself needs care: end the quoted
  // part, give the quote escaped, and begin again.
  std::string word = "'";
  for (char c : text) word += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return word + "'";
}

}  // namespace webtally
