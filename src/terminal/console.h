#pragma once

#include <cstdint>
#include <optional>

#include "base/cp437.h"

namespace webtally {

// The console's current colours: PC text-mode foreground 0..15, background
// 0..7 and the blink bit.
struct TextAttribute {
  std::uint8_t foreground = 7;
  std::uint8_t background = 0;
  bool blink = false;

  friend bool operator==(const TextAttribute&, const TextAttribute&) = default;
};

// Line output of code page 437 characters with PC colours. Carriage return,
// line feed, backspace and bell keep their console meaning when written as
// characters.
class Console {
 public:
  virtual ~Console() = default;

  // Writes one code page 437 character in the current attribute.
  virtual void putChar(std::uint8_t c) = 0;
  // Writes the glyph code page 437 draws for `c`, in the current attribute,
  // even where putChar would act on it: carriage return, line feed,
  // backspace and bell show as signs, and 0 as a blank. The default suits a
  // console that keeps every character as it is; a console where some
  // characters act must override it.
  virtual void putGlyph(std::uint8_t c) { putChar(c); }
  // Writes the printable character `cp` (never a control character) in
  // the current attribute: on a console of code page 437 cells as its
  // glyph there, or "?" where code page 437 has none; a terminal that shows
  // Unicode overrides it to show the character itself.
  virtual void putUnicode(char32_t cp) {
    const std::optional<std::uint8_t> byte = unicodeToCp437(cp);
    putChar(byte ? *byte : static_cast<std::uint8_t>('?'));
  }
  // Ends the line (the cursor goes to column 1 of the next line).
  virtual void lineEnd() = 0;
  // Values 0..15 set the foreground and clear blink; 16 and above set the
  // foreground to v mod 16 and set blink. The background is kept.
  virtual void setForeground(std::uint8_t v) = 0;
  // The background becomes v mod 8; foreground and blink are kept.
  virtual void setBackground(std::uint8_t v) = 0;
  virtual TextAttribute attribute() const = 0;
  // Hands what has been written so far to the device.
  virtual void flush() {}
  // Flushes, leaving the device in its own colours: for a console that
  // shares its screen with another, after each of its messages.
  virtual void finish() { flush(); }
  // Another console has written to the same screen (and given it back in
  // its own colours): the colours this one last sent no longer show, so
  // the next character sends its colours again.
  virtual void forgetShownColours() {}
};

// The attribute rules shared by every console.
inline void applyForeground(TextAttribute& a, std::uint8_t v) {
  a.foreground = static_cast<std::uint8_t>(v % 16);
  a.blink = v >= 16;
}
inline void applyBackground(TextAttribute& a, std::uint8_t v) { a.background = static_cast<std::uint8_t>(v % 8); }

}  // namespace webtally
