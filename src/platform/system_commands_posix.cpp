#include "platform/system_commands.h"

namespace webtally {

std::string makeDirectoryCommand(const std::string& hostPath) { return "mkdir -p '" + hostPath + "'"; }

std::string commandWord(const std::string& text) {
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
