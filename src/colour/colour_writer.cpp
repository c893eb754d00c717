#include "colour/colour_writer.h"

#include <array>
#include <cstddef>
#include <utility>

#include "base/cp437.h"

namespace webtally {
namespace {

char upperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

struct TickCode {
  char key;
  std::uint8_t foreground;
};

// Values of 16 and above set the blink bit as well (see Console::setForeground).
constexpr std::array<TickCode, 17> kTickCodes = {{
    {'1', 1},
    {'2', 2},
    {'3', 3},
    {'4', 4},
    {'5', 5},
    {'6', 6},
    {'7', 7},
    {'8', 8},
    {'9', 9},
    {'0', 10},
    {'!', 11},
    {'@', 12},
    {'#', 13},
    {'$', 14},
    {'%', 15},
    {'^', 28},
    {'&', 31},
}};

bool applyTickCode(Console& console, char key) {
  key = upperAscii(key);
  for (const TickCode& code : kTickCodes) {
    if (code.key == key) {
      console.setForeground(code.foreground);
      return true;
    }
  }
  return false;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool applyPipeCode(Console& console, char first, char second) {
  first = upperAscii(first);
  second = upperAscii(second);
  if (isDigit(first) && isDigit(second)) {
    const int value = (first - '0') * 10 + (second - '0');
    if (value <= 15) {
      console.setForeground(static_cast<std::uint8_t>(value));
      return true;
    }
    if (value == 30) {
      console.setForeground(31);
      return true;
    }
    return false;
  }
  if (first == 'B' && second >= '0' && second <= '7') {
    console.setBackground(static_cast<std::uint8_t>(second - '0'));
    return true;
  }
  if (first == 'U') {
    switch (second) {
      case '1':
        console.setForeground(12);
        return true;
      case '2':
        console.setForeground(15);
        return true;
      case '3':
        console.setForeground(4);
        return true;
      case '4':
        console.setForeground(8);
        return true;
      case '5':
        // The one code that sets both colours.
        console.setForeground(15);
        console.setBackground(4);
        return true;
      default:
        return false;
    }
  }
  return false;
}
}  // namespace

bool applyColourCode(Console& console, std::string_view candidate) {
  if (candidate.size() == 3 && candidate[0] == '|') return applyPipeCode(console, candidate[1], candidate[2]);
  if (candidate.size() == 2 && candidate[0] == '`') return applyTickCode(console, candidate[1]);
  return false;
}

namespace {

void writeCodes(Console& console, std::string_view view) {
  std::size_t p = 0;
  while (p < view.size()) {
    const char c = view[p];
    const std::size_t left = view.size() - p;
    if (c == '|' && left >= 3 && applyColourCode(console, view.substr(p, 3))) {
      p += 3;
      continue;
    }
    if (c == '`' && left >= 2 && applyColourCode(console, view.substr(p, 2))) {
      p += 2;
      continue;
    }
    // Only the marker is written: the characters after an unrecognised code
    // get their own chance to start a code.
    console.putChar(static_cast<std::uint8_t>(c));
    ++p;
  }
}

// A path of this machine, as the system names it: its UTF-8 characters as
// they are; a control character (C0, DEL, C1) and a byte that is no UTF-8
// as the code page 437 glyph of each byte, so none acts on the terminal.
void writeHostText(Console& console, const std::string& text) {
  for (std::size_t at = 0; at < text.size();) {
    const auto c = static_cast<unsigned char>(text[at]);
    if (c >= 0x20 && c < 0x7F) {
      console.putChar(c);
      ++at;
      continue;
    }
    const auto [cp, length] = c >= 0x80 ? utf8At(text, at) : std::pair<char32_t, std::size_t>{0, 0};
    if (length == 0 || cp < 0xA0) {
      console.putGlyph(c);
      ++at;
      continue;
    }
    console.putUnicode(cp);
    at += length;
  }
}

}  // namespace

void writeColoured(Console& console, const std::string& text, int lineEnds) {
  writeCodes(console, text);
  writeLineEnds(console, lineEnds);
  console.flush();
}

void writeColoured(Console& console, const ConsoleText& message, int lineEnds) {
  for (const ConsoleText::Piece& piece : message.pieces()) {
    if (piece.host) {
      writeHostText(console, piece.text);
    } else if (piece.literal) {
      for (const char c : piece.text) console.putGlyph(static_cast<std::uint8_t>(c));
    } else {
      writeCodes(console, piece.text);
    }
  }
  writeLineEnds(console, lineEnds);
  console.flush();
}

void writeLineEnds(Console& console, int count) {
  for (int i = 0; i < count; ++i) console.lineEnd();
}

}  // namespace webtally
