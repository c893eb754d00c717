// Reads fuzzed text as a number with textToInt and writes it in proper case
// with properCase; the first four bytes also give a number that must come
// back unchanged from its decimal and hexadecimal texts.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "base/text_utils.h"
#include "fuzz_check.h"

namespace webtally::fuzz {
namespace {

bool isUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool isLower(char c) { return c >= 'a' && c <= 'z'; }

// Whether a proper-case text gets the one extra space at its end.
bool getsExtraSpace(const std::string& text) {
  const std::size_t n = text.size();
  return n >= 1 && text[n - 1] == ' ' && (n == 1 || text[n - 2] == ' ');
}

void checkProperCase(const std::string& text) {
  const std::string out = properCase(text);
  const bool extra = getsExtraSpace(text);
  check(out.size() == text.size() + (extra ? 1 : 0), "proper case keeps the length");
  if (extra) check(out.back() == ' ', "the extra character is a space");
  // Colour codes that open the text stay as they are, and the first word
  // starts after them.
  const std::size_t codes = leadingPipeCodesLength(text);
  check(out.compare(0, codes, text, 0, codes) == 0, "opening colour codes stay as they are");
  for (std::size_t i = codes; i < text.size(); ++i) {
    const char c = text[i];
    const char o = out[i];
    check((c == ' ') == (o == ' '), "spaces stay where they were");
    check(upperCaseChar(c) == upperCaseChar(o), "only letter case changes");
    const bool wordStart = i == codes || text[i - 1] == ' ';
    if (wordStart) check(!isLower(o), "a word starts in upper case");
    if (!wordStart) check(!isUpper(o), "the rest of a word is lower case");
  }
  // Past the opening codes (kept as written, in their own letter case).
  check(properCase(upperCase(text)).substr(codes) == out.substr(codes),
        "proper case does not depend on the letter case given");
}

void checkRoundTrip(std::int32_t value) {
  check(textToInt(intToText(value)) == value, "a decimal text reads back as its number");
  check(textToInt(" " + intToText(value) + "x") == value, "leading spaces and trailing text are passed over");
  char hex[16];
  const std::uint32_t magnitude =
      value < 0 ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
  std::snprintf(hex, sizeof hex, "%s$%X", value < 0 ? "-" : "", static_cast<unsigned>(magnitude));
  check(textToInt(hex) == value, "a hexadecimal text reads back as its number");
}

}  // namespace
}  // namespace webtally::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace webtally;
  using namespace webtally::fuzz;
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::int32_t number = textToInt(text);
  // Reading a number is about its start only: whatever follows a space
  // after the number cannot change it.
  check(textToInt(text + " 9") == number || text.find_first_not_of(' ') == std::string::npos,
        "text after the number does not change it");
  checkProperCase(text);
  if (size >= 4) {
    checkRoundTrip(static_cast<std::int32_t>(static_cast<std::uint32_t>(data[0]) | (data[1] << 8) | (data[2] << 16) |
                                             (static_cast<std::uint32_t>(data[3]) << 24)));
  }
  return 0;
}
