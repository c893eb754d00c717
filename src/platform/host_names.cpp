#include "platform/host_names.h"

#include "base/dos_path.h"
#include "base/process_exit.h"

namespace webtally {

std::string directoryWordsOf(const std::string& name) {
  const auto separator = name.find_last_of("\\/");
  if (separator != std::string::npos) return name.substr(0, separator + 1);
  if (name.size() >= 2 && name[1] == ':') return name.substr(0, 2);
  return "the current directory";
}

std::string withoutTrailingSeparators(std::string name) {
  while (name.size() > 1 && (name.back() == '\\' || name.back() == '/')) name.pop_back();
  return name;
}

void refuseNulInName(const std::string& name, const char* operation) {
  if (holdsNul(name))
    throw ioFailure(dos_error::pathNotFound, operation + (" of " + name) + " (a NUL byte in the name)");
}

std::string temporaryNameOf(std::uint64_t randomBits) {
  // 32 lower-case letters and digits, five bits each: the name is the same
  // on a system that ignores letter case.
  static constexpr char kDigits[] = "abcdefghijklmnopqrstuvwxyz234567";
  std::string name = ".webtally-";
  for (int i = 0; i < 12; ++i, randomBits >>= 5) name += kDigits[randomBits & 31];
  return name + ".tmp";
}

}  // namespace webtally
