#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace webtally {

// The Unicode code point of the glyph that code page 437 shows for `byte`.
// Byte 0 gives U+0000; bytes 1..31 and 127 give their graphic glyphs
// (U+263A smiling face ... U+25BC down triangle, U+2302 house); 32..126 are
// ASCII; 128..255 are the accented letters, box drawing and symbols.
char32_t cp437ToUnicode(std::uint8_t byte);

// Appends the UTF-8 encoding of `cp` to `out`. A surrogate or a value above
// U+10FFFF is encoded as U+FFFD (replacement character).
void appendUtf8(std::string& out, char32_t cp);

// The code page 437 byte whose glyph is `cp`: the exact inverse of
// cp437ToUnicode. Code points that no byte shows, including the C0 control
// characters U+0001..U+001F and U+007F, give nothing.
std::optional<std::uint8_t> unicodeToCp437(char32_t cp);

// The code page 437 byte that shows `cp` best: its own glyph where code
// page 437 has one, else for a Latin letter with a mark code page 437
// lacks ("\u0151", "\u00f8") the letter without it ("o"), else "?".
std::uint8_t nearestCp437(char32_t cp);

// The UTF-8 sequence that starts `text` at `at`: its code point and length,
// or length 0 where the bytes there are no shortest, valid UTF-8 (a
// surrogate or a value above U+10FFFF included). An ASCII byte is a
// sequence of length 1.
std::pair<char32_t, std::size_t> utf8At(std::string_view text, std::size_t at);

// Whether `text` is UTF-8 throughout (an empty or ASCII text is).
bool isUtf8(std::string_view text);

}  // namespace webtally
