#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace webtally {

// One character of a field: the code page 437 glyph its cell shows, and
// the bytes the setting stores for it.
struct FieldChar {
  std::uint8_t glyph;
  std::string stored;

  friend bool operator==(const FieldChar&, const FieldChar&) = default;
};

// A setting's text as the editor shows and edits it.
//
// A setting is kept in one of two forms: as the system names its files
// (UTF-8; webtally-setup writes that, and ASCII is it too), or as a DOS
// program wrote it, a byte per character in code page 437. Text that is
// UTF-8 throughout is the first form: a character is its UTF-8 sequence and
// shows as the code page 437 glyph of that character, or "?" where code
// page 437 has none. Any other text is the second: a byte per cell, shown
// as its glyph. A control character is one byte either way and shows as
// its glyph, never acting.
struct FieldText {
  std::vector<FieldChar> chars;
  // Whether typed characters are stored as UTF-8 (else as their byte).
  bool utf8 = true;

  static FieldText of(std::string_view stored);

  // The character a typed code page 437 byte stands for in this text.
  FieldChar typed(std::uint8_t glyph) const;
  // The stored bytes of characters from `first` (0-based) to the end.
  std::string stored(std::size_t first = 0) const;
  // The glyphs of characters from `first` (0-based) to the end.
  std::string glyphs(std::size_t first = 0) const;
};

// The longest start of `stored` that ends between two characters of its
// field text and has at most `bytes` bytes: a text cut to a field's room
// never ends in half a UTF-8 character.
std::string wholeCharacters(std::string_view stored, std::size_t bytes);

}  // namespace webtally
