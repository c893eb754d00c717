#include "base/text_utils.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <optional>
#include <vector>

#include "base/cp437.h"

namespace webtally {
namespace {

// Removes every `marker` together with the `extra` characters after it.
// Scanning left to right and skipping the taken characters is the same as
// repeatedly removing the first marker, since nothing before it can be one.
std::string removeCodes(const std::string& text, char marker, std::size_t extra) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == marker) {
      i += extra;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

int hexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

struct NumberReading {
  std::optional<std::int32_t> value;  // set when the whole text was a number
  std::size_t failIndex = 0;          // 0-based index of the offending character
};

// Reads the whole text as one number. On a syntax failure the index of the
// first character that does not fit is reported (the text's length when it
// ends too early). A value outside the 32-bit range fails without a useful
// position, which the caller turns into 0.
NumberReading readNumber(const std::string& text) {
  NumberReading reading;
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  int base = 10;
  if (i < text.size() && text[i] == '$') {
    base = 16;
    ++i;
  }
  // The magnitude may reach 2^31 for a negative value; anything beyond that
  // limit is out of range however many digits follow.
  const std::int64_t limit = negative ? std::int64_t{1} << 31 : std::numeric_limits<std::int32_t>::max();
  std::int64_t magnitude = 0;
  bool overflow = false;
  const std::size_t digitsStart = i;
  for (; i < text.size(); ++i) {
    const int digit = hexDigitValue(text[i]);
    if (digit < 0 || digit >= base) break;
    if (!overflow) {
      magnitude = magnitude * base + digit;
      if (magnitude > limit) overflow = true;
    }
  }
  if (i == digitsStart || i < text.size()) {
    reading.failIndex = i;
    return reading;
  }
  if (overflow) {
    reading.failIndex = text.size();
    return reading;
  }
  reading.value = static_cast<std::int32_t>(negative ? -magnitude : magnitude);
  return reading;
}

}  // namespace

std::string upperCase(const std::string& text) {
  std::string out = text;
  for (char& c : out) c = upperCaseChar(c);
  return out;
}

std::string intToText(std::int32_t value) {
  std::string text;
  appendInt(text, value);
  return text;
}

void appendInt(std::string& out, std::int64_t value) {
  // Digits are worked out two at a time into a small buffer, lowest first,
  // and appended in one go: pages append numbers for every record.
  char digits[21];
  char* const end = digits + sizeof digits;
  char* at = end;
  const bool negative = value < 0;
  std::uint64_t n = negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  // Page numbers fit 32 bits, whose arithmetic is cheaper.
  if (n <= 0xFFFFFFFFu) {
    auto small = static_cast<std::uint32_t>(n);
    while (small >= 100) {
      at -= 2;
      std::memcpy(at, kDigitPairs + (small % 100) * 2, 2);
      small /= 100;
    }
    n = small;
  }
  while (n >= 100) {
    at -= 2;
    std::memcpy(at, kDigitPairs + (n % 100) * 2, 2);
    n /= 100;
  }
  if (n >= 10) {
    at -= 2;
    std::memcpy(at, kDigitPairs + n * 2, 2);
  } else {
    *--at = static_cast<char>('0' + n);
  }
  if (negative) *--at = '-';
  out.append(at, static_cast<std::size_t>(end - at));
}

std::int32_t textToInt(const std::string& text) {
  const NumberReading first = readNumber(text);
  if (first.value) return *first.value;
  // One retry on the part before the failure: the leading number of a text
  // such as "12abc". A second failure (or an out-of-range number, whose
  // retry sees the same text) gives 0.
  const std::string prefix = text.substr(0, first.failIndex);
  if (prefix.empty()) return 0;
  return readNumber(prefix).value.value_or(0);
}

std::string copyRange(const std::string& text, std::size_t first, std::size_t last) {
  if (first == 0) first = 1;
  if (first > last || first > text.size()) return {};
  return text.substr(first - 1, last - first + 1);
}

std::string properCase(const std::string& text) {
  std::string out;
  appendProperCase(out, text);
  return out;
}

namespace {

// Letter case through tables: one load per character, no branch.
struct CaseTables {
  std::array<char, 256> upper;
  std::array<char, 256> lower;
};

constexpr CaseTables kCase = [] {
  CaseTables tables{};
  for (int byte = 0; byte < 256; ++byte) {
    const char c = static_cast<char>(byte);
    tables.upper[static_cast<std::size_t>(byte)] = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    tables.lower[static_cast<std::size_t>(byte)] = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  return tables;
}();

}  // namespace

bool isPipeCode(char first, char second) {
  first = kCase.upper[static_cast<unsigned char>(first)];
  second = kCase.upper[static_cast<unsigned char>(second)];
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  if (digit(first) && digit(second)) {
    const int value = (first - '0') * 10 + (second - '0');
    return value <= 15 || value == 30;
  }
  if (first == 'B') return second >= '0' && second <= '7';
  if (first == 'U') return second >= '1' && second <= '5';
  return false;
}

std::size_t leadingPipeCodesLength(std::string_view text) {
  std::size_t at = 0;
  while (at + 3 <= text.size() && text[at] == '|' && isPipeCode(text[at + 1], text[at + 2])) at += 3;
  return at;
}

void appendProperCase(std::string& out, std::string_view text) {
  // Each character maps to one: upper case at the start and after a space,
  // lower case elsewhere (spaces stay spaces), and perhaps one more space
  // at the end. Opening colour codes are copied as they are: a name coloured from its
  // first letter on would otherwise start with a lower-case letter.
  const std::size_t n = text.size();
  const bool extraSpace = properCaseAddsSpace(text);
  const std::size_t codes = leadingPipeCodesLength(text);
  const std::size_t base = out.size();
  out.resize(base + n + (extraSpace ? 1 : 0));
  char* to = out.data() + base;
  std::memcpy(to, text.data(), codes);
  to += codes;
  bool wordStart = true;
  for (const char c : text.substr(codes)) {
    const auto byte = static_cast<unsigned char>(c);
    *to++ = wordStart ? kCase.upper[byte] : kCase.lower[byte];
    wordStart = c == ' ';
  }
  if (extraSpace) *to = ' ';
}

std::string padText(const std::string& text, int width, int side) {
  if (side != 0 && side != 1) return text;
  const std::size_t visible = stripColourCodes(text).size();
  if (width <= 0 || static_cast<std::size_t>(width) <= visible) return text;
  const std::string spaces(static_cast<std::size_t>(width) - visible, ' ');
  return side == 0 ? text + spaces : spaces + text;
}

std::string stripColourCodes(const std::string& text) {
  // All tick pairs go before any bar is looked at, so a backtick can swallow
  // the bar of a following pipe code.
  return removeCodes(removeCodes(text, '`', 1), '|', 2);
}

std::uint8_t centreColumn(const std::string& text) {
  const std::size_t visible = stripColourCodes(text).size();
  // Unsigned wrap-around is intended: a text wider than the screen yields an
  // off-screen column that the positioning call ignores.
  const auto difference = static_cast<std::uint16_t>(std::size_t{80} - visible);
  return static_cast<std::uint8_t>((difference / 2) & 0xFF);
}

std::size_t typingDistance(std::string_view a, std::string_view b) {
  // Three rows of the edit table suffice: a swap looks two rows back.
  std::vector<std::size_t> before(b.size() + 1);
  std::vector<std::size_t> last(b.size() + 1);
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) last[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const bool same = upperCaseChar(a[i - 1]) == upperCaseChar(b[j - 1]);
      row[j] = std::min({last[j] + 1, row[j - 1] + 1, last[j - 1] + (same ? 0 : 1)});
      if (i > 1 && j > 1 && upperCaseChar(a[i - 1]) == upperCaseChar(b[j - 2]) &&
          upperCaseChar(a[i - 2]) == upperCaseChar(b[j - 1])) {
        row[j] = std::min(row[j], before[j - 2] + 1);
      }
    }
    std::swap(before, last);
    std::swap(last, row);
  }
  return last[b.size()];
}

std::string shownArgument(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size());
  const auto escape = [&](unsigned char byte) {
    switch (byte) {
      case '\t':
        out += "\\t";
        return;
      case '\n':
        out += "\\n";
        return;
      case '\r':
        out += "\\r";
        return;
      default:
        out += "\\x";
        out.push_back(kHex[byte >> 4]);
        out.push_back(kHex[byte & 0x0F]);
    }
  };
  for (std::size_t at = 0; at < text.size();) {
    const auto [cp, length] = utf8At(text, at);
    const bool control = cp < 0x20 || (cp >= 0x7F && cp < 0xA0);
    if (length == 0 || control) {
      // A C1 control is escaped byte by byte, as an invalid byte is.
      const std::size_t bytes = length == 0 ? 1 : length;
      for (std::size_t i = 0; i < bytes; ++i) escape(static_cast<unsigned char>(text[at + i]));
      at += bytes;
      continue;
    }
    out.append(text.substr(at, length));
    at += length;
  }
  return out;
}

std::optional<std::string> nearestWord(std::string_view typed, std::span<const std::string> known) {
  std::optional<std::string> nearest;
  std::size_t best = 0;
  for (const std::string& word : known) {
    const std::size_t distance = typingDistance(typed, word);
    const std::size_t allowed = word.size() <= 4 ? 1 : 2;
    if (distance > allowed || (nearest && distance >= best)) continue;
    nearest = word;
    best = distance;
  }
  return nearest;
}

}  // namespace webtally
