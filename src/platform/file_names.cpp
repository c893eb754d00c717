/*
 * Cuts DOS names as plain text, refuses names with a NUL byte, and makes and recognises temporary
 * file names, all without asking the file system. The maker and the recogniser share one set of
 * constants, so a change to the head, tail, length or digits reaches both.
 */
#include "platform/file_names.h"

#include <string_view>

#include "base/dos_path.h"
#include "base/process_exit.h"

namespace webtally {

std::string directoryWordsOf(const std::string& name) {
  const auto separator = name.find_last_of("\\/");
  if (separator != std::string::npos) return name.substr(0, separator + 1);
  // Reached only when the name holds no separator, so a bare "C:" prefix is all the place it
  // gives.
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

namespace {

constexpr std::string_view kTemporaryHead = ".webtally-";
constexpr std::string_view kTemporaryTail = ".tmp";
// Twelve letters of five bits take the low 60 bits; the top four of the 64 do not reach the name.
constexpr std::size_t kTemporaryLetters = 12;
// 32 lower-case letters and digits, five bits each: the name is the same
// on a system that ignores letter case.
constexpr std::string_view kTemporaryDigits = "abcdefghijklmnopqrstuvwxyz234567";

}  // namespace

std::string temporaryNameOf(std::uint64_t randomBits) {
  std::string name(kTemporaryHead);
  for (std::size_t i = 0; i < kTemporaryLetters; ++i, randomBits >>= 5) name += kTemporaryDigits[randomBits & 31];
  return name + std::string(kTemporaryTail);
}

bool isTemporaryName(std::string_view name) {
  // The length is 9 + 12 + 4 = 25. Checking it first keeps head and tail from overlapping and the
  // substr below in range.
  if (name.size() != kTemporaryHead.size() + kTemporaryLetters + kTemporaryTail.size()) return false;
  if (!name.starts_with(kTemporaryHead) || !name.ends_with(kTemporaryTail)) return false;
  const std::string_view letters = name.substr(kTemporaryHead.size(), kTemporaryLetters);
  return letters.find_first_not_of(kTemporaryDigits) == std::string_view::npos;
}

}  // namespace webtally
