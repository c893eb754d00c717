#include "base/json_writer.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "base/cp437.h"

namespace webtally {

void JsonWriter::grow(std::size_t capacity) {
  if (capacity <= capacity_) return;
  // Left unwritten until the text reaches it: no page of it is touched.
  std::unique_ptr<char[]> bigger = std::make_unique_for_overwrite<char[]>(capacity);
  if (used_ > 0) std::memcpy(bigger.get(), buffer_.get(), used_);
  buffer_ = std::move(bigger);
  capacity_ = capacity;
}

void JsonWriter::newLine(std::size_t depth) {
  char* at = room(1 + depth * 2);
  *at = '\n';
  std::memset(at + 1, ' ', depth * 2);
  used_ += 1 + depth * 2;
}

void JsonWriter::separate() {
  if (started_.back() != 0) put(',');
  started_.back() = 1;
  if (started_.size() <= static_cast<std::size_t>(indentedLevels_)) newLine(started_.size());
}

void JsonWriter::appendEscaped(char32_t cp) {
  switch (cp) {
    case '"':
      put("\\\"");
      return;
    case '\\':
      put("\\\\");
      return;
    case '\n':
      put("\\n");
      return;
    case '\r':
      put("\\r");
      return;
    case '\t':
      put("\\t");
      return;
    default:
      break;
  }
  if (cp < 0x20 || cp == 0x7F) {
    static constexpr char kHex[] = "0123456789abcdef";
    put("\\u00");
    put(kHex[(cp >> 4) & 0xF]);
    put(kHex[cp & 0xF]);
    return;
  }
  std::string utf8;
  appendUtf8(utf8, cp);
  put(utf8);
}

void JsonWriter::quoted(std::string_view plain) {
  char* at = room(plain.size() + 2);
  *at = '"';
  // (An empty view may have no data at all.)
  if (!plain.empty()) std::memcpy(at + 1, plain.data(), plain.size());
  at[plain.size() + 1] = '"';
  used_ += plain.size() + 2;
}

namespace {

// The code point of the UTF-8 sequence at `at`, and how many bytes it
// takes; U+FFFD for one byte that starts no valid sequence (an overlong
// form, a surrogate, a value above U+10FFFF, a cut sequence).
char32_t decodeUtf8(std::string_view text, std::size_t at, std::size_t& length) {
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
  const std::uint8_t lead = byte(at);
  length = 1;
  if (lead < 0x80) return lead;
  std::size_t more = 0;
  char32_t cp = 0;
  char32_t least = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    more = 1, cp = lead & 0x1F, least = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    more = 2, cp = lead & 0x0F, least = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    more = 3, cp = lead & 0x07, least = 0x10000;
  } else {
    return 0xFFFD;
  }
  if (at + more >= text.size()) return 0xFFFD;
  for (std::size_t i = 1; i <= more; ++i) {
    const std::uint8_t next = byte(at + i);
    if ((next & 0xC0) != 0x80) return 0xFFFD;
    cp = (cp << 6) | (next & 0x3F);
  }
  if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0xFFFD;
  length = more + 1;
  return cp;
}

}  // namespace

namespace {

// Printable ASCII but the quote and the backslash goes out as it is; a
// table keeps the test to one load per byte.
constexpr std::array<bool, 256> kPlain = [] {
  std::array<bool, 256> plain{};
  for (int byte = 0x20; byte <= 0x7E; ++byte) plain[static_cast<std::size_t>(byte)] = byte != '"' && byte != '\\';
  return plain;
}();

// The length of the run of plain bytes from `at` on.
std::size_t plainRun(std::string_view text, std::size_t at) {
  std::size_t end = at;
  while (end < text.size() && kPlain[static_cast<std::uint8_t>(text[end])]) ++end;
  return end - at;
}

// What each code page 437 byte becomes inside a JSON text: its glyph in
// UTF-8, escaped where JSON needs it; nothing for NUL.
struct Cp437Json {
  std::array<std::array<char, 4>, 256> bytes{};
  std::array<std::uint8_t, 256> length{};
};

const Cp437Json& cp437Json() {
  static const Cp437Json table = [] {
    Cp437Json t;
    for (int byte = 1; byte < 256; ++byte) {
      std::string text;
      const char32_t cp = cp437ToUnicode(static_cast<std::uint8_t>(byte));
      if (cp == '"' || cp == '\\')
        text = {'\\', static_cast<char>(cp)};
      else
        appendUtf8(text, cp);
      const auto at = static_cast<std::size_t>(byte);
      std::copy(text.begin(), text.end(), t.bytes[at].begin());
      t.length[at] = static_cast<std::uint8_t>(text.size());
    }
    return t;
  }();
  return table;
}

}  // namespace

void JsonWriter::string(std::string_view utf8) {
  beforeMember();
  // Most texts are plain ASCII: those in one piece, others in runs.
  if (plainRun(utf8, 0) == utf8.size()) {
    quoted(utf8);
    return;
  }
  put('"');
  for (std::size_t at = 0; at < utf8.size();) {
    if (const std::size_t run = plainRun(utf8, at); run > 0) {
      put(utf8.substr(at, run));
      at += run;
      continue;
    }
    std::size_t length = 1;
    appendEscaped(decodeUtf8(utf8, at, length));
    at += length;
  }
  put('"');
}

void JsonWriter::cp437String(std::string_view cp437) {
  beforeMember();
  if (plainRun(cp437, 0) == cp437.size()) {
    quoted(cp437);
    return;
  }
  put('"');
  const Cp437Json& table = cp437Json();
  for (std::size_t at = 0; at < cp437.size();) {
    if (const std::size_t run = plainRun(cp437, at); run > 0) {
      put(cp437.substr(at, run));
      at += run;
      continue;
    }
    const auto byte = static_cast<std::uint8_t>(cp437[at++]);
    put(std::string_view(table.bytes[byte].data(), table.length[byte]));
  }
  put('"');
}

bool JsonWriter::finish() {
  put('\n');
  return started_.empty() && !afterKey_;
}

}  // namespace webtally
