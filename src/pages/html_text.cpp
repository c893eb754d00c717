#include "pages/html_text.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "base/cp437.h"
#include "base/text_utils.h"

namespace webtally {

std::string encodeHtml(std::string_view text) {
  std::string out;
  appendHtml(out, text);
  return out;
}

namespace {

// Printable ASCII other than the five characters that mean something in
// markup goes out as it is; a table keeps the test to one load per byte.
constexpr std::array<std::uint8_t, 256> kPlain = [] {
  std::array<std::uint8_t, 256> plain{};
  for (int byte = 32; byte <= 126; ++byte) plain[static_cast<std::size_t>(byte)] = 1;
  for (char markup : {'&', '<', '>', '"', '\''}) plain[static_cast<unsigned char>(markup)] = 0;
  // A "|" goes out as it is, but callers want to know of it: it is looked
  // at on its own.
  plain['|'] = 0;
  return plain;
}();

// 1 for a plain byte, else 0 (a number, so that several combine with &).
std::uint8_t isPlain(std::uint8_t byte) { return kPlain[byte]; }

// The entity of a byte that is not plain; nothing for NUL.
void appendEntity(std::string& out, std::uint8_t byte) {
  switch (byte) {
    case '&':
      out += "&amp;";
      break;
    case '<':
      out += "&lt;";
      break;
    case '>':
      out += "&gt;";
      break;
    case '"':
      out += "&quot;";
      break;
    case '\'':
      out += "&#39;";
      break;
    case 0:
      break;
    case '|':
      out += '|';
      break;
    default:
      // Pages carry no code page of their own, and no browser decodes
      // code page 437, so every other byte goes out as the character
      // it shows on the BBS.
      out += "&#";
      out += std::to_string(static_cast<std::uint32_t>(cp437ToUnicode(byte)));
      out += ';';
  }
}

}  // namespace

bool appendHtml(std::string& out, std::string_view text) {
  bool bar = false;
  // Runs of plain characters are copied whole; most texts are one run.
  std::size_t plainFrom = 0;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Four plain bytes at a time with one branch: most text is plain.
    while (i + 4 <= text.size() &&
           (isPlain(bytes[i]) & isPlain(bytes[i + 1]) & isPlain(bytes[i + 2]) & isPlain(bytes[i + 3]))) {
      i += 4;
    }
    if (i == text.size()) break;
    const std::uint8_t byte = bytes[i];
    if (isPlain(byte)) continue;
    out.append(text, plainFrom, i - plainFrom);
    plainFrom = i + 1;
    appendEntity(out, byte);
    bar |= byte == '|';
  }
  out.append(text, plainFrom, text.size() - plainFrom);
  return bar;
}

namespace {

constexpr std::uint64_t kOnes = 0x0101010101010101;
constexpr std::uint64_t kHighBits = 0x8080808080808080;

// The high bit of each byte of `x` (all bytes below 0x80) that lies in
// first..last.
std::uint64_t inRange(std::uint64_t x, std::uint8_t first, std::uint8_t last) {
  // Below 0x80 plus at most 0x7F never carries into the next byte.
  return ((x + (0x80 - first) * kOnes) ^ (x + (0x7F - last) * kOnes)) & kHighBits;
}

// The high bit of each byte of `x` (all bytes below 0x80) that is a space.
std::uint64_t spaces(std::uint64_t x) {
  const std::uint64_t t = x ^ (std::uint64_t{' '} * kOnes);
  return ~(((t & ~kHighBits) + ~kHighBits) | t) & kHighBits;
}

// Plain text (no "|" either) in proper case, eight bytes at a time: every
// letter made lower case, then the letters that start a word (the first
// byte, or one after a space) upper case. `text` holds n plain bytes,
// n <= 256. The case of an ASCII letter is its bit 0x20; each 64-bit word
// holds eight bytes of text, the first lowest (shown below in text order),
// so "<< 8" moves a mark one byte on. "jOHN dOE" as a text's first eight:
//   x                  6A 4F 48 4E 20 64 4F 45   j O H N _ d O E
//   A..Z >> 2          00 20 20 20 00 00 20 20   the 0x80 marks, moved to 0x20
//   x |= that          6A 6F 68 6E 20 64 6F 65   j o h n _ d o e
//   spaces(x)          00 00 00 00 80 00 00 00
//   starts             80 00 00 00 00 80 00 00   first byte, and one byte on
//   a..z & starts >> 2 20 00 00 00 00 20 00 00
//   x &= ~that         4A 6F 68 6E 20 44 6F 65   J o h n _ D o e
// A space in the last byte makes the next word's first byte a start.
// Each word is loaded from the text and stored onto the page as it is
// (the last, short one byte by byte): copying the text into an array of
// words first and loading them back stalled each load on the bytes just
// stored.
void appendPlainProperCase(std::string& out, std::string_view text) {
  const std::size_t n = text.size();
  const std::size_t at = out.size();
  out.resize(at + n);
  char* to = out.data() + at;
  std::uint64_t startBit = 0x80;  // the first byte starts a word
  for (std::size_t k = 0; k < n; k += 8) {
    const std::size_t take = std::min<std::size_t>(8, n - k);
    std::uint64_t x = 0;
    if (take == 8) {
      std::memcpy(&x, text.data() + k, 8);
    } else {
      for (std::size_t i = 0; i < take; ++i) x |= std::uint64_t{static_cast<std::uint8_t>(text[k + i])} << (8 * i);
    }
    x |= inRange(x, 'A', 'Z') >> 2;
    const std::uint64_t space = spaces(x);
    const std::uint64_t starts = (space << 8) | startBit;
    x &= ~((inRange(x, 'a', 'z') & starts) >> 2);
    startBit = space >> 56;
    if (take == 8) {
      std::memcpy(to + k, &x, 8);
    } else {
      for (std::size_t i = 0; i < take; ++i) to[k + i] = static_cast<char>(x >> (8 * i));
    }
  }
}

bool allPlain(std::string_view text) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  std::size_t i = 0;
  for (; i + 4 <= text.size(); i += 4) {
    if (!(isPlain(bytes[i]) & isPlain(bytes[i + 1]) & isPlain(bytes[i + 2]) & isPlain(bytes[i + 3]))) return false;
  }
  for (; i < text.size(); ++i) {
    if (!isPlain(bytes[i])) return false;
  }
  return true;
}

}  // namespace

bool appendHtmlProperCase(std::string& out, std::string_view text) {
  const std::size_t n = text.size();
  // Most names are plain ASCII: those take the fast way.
  if (n <= 256 && allPlain(text)) {
    appendPlainProperCase(out, text);
    if (properCaseAddsSpace(text)) out += ' ';
    return false;
  }
  // Anything else the long way round, by definition.
  std::string cased;
  appendProperCase(cased, text);
  return appendHtml(out, cased);
}

}  // namespace webtally
