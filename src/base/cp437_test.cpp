/*
 * Checks the code page 437 tables and the UTF-8 encoder through fixed cases and one sweep over all
 * 256 byte values. The known glyphs tie single bytes to code points written out by hand. The sweep
 * then shows that unicodeToCp437 undoes cp437ToUnicode, which the fixed cases alone could not. The
 * tests share no state, and each loop sets a trace so that a failure names its case.
 */
#include "base/cp437.h"

#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace webtally {
namespace {

TEST(Cp437Test, KnownGlyphs) {
  struct Case {
    std::uint8_t byte;
    char32_t cp;
    std::string utf8;
  };
  // Byte 0 needs std::string(1, '\0'): a plain "\0" literal would convert to an empty string,
  // while appendUtf8 has to add one zero byte.
  const std::vector<Case> cases = {
      {0x00, 0, std::string(1, '\0')}, {0x01, 9786, "\u263A"},  // smiling face
      {0x0D, 0x266A, "\u266A"},                                 // control bytes show glyphs, not controls
      {0x1F, 0x25BC, "\u25BC"},        {0x20, 0x20, " "},      {0x41, 0x41, "A"}, {0x7E, 0x7E, "~"},
      {0x7F, 8962, "\u2302"},                                  // house
      {0x80, 0xC7, "\u00C7"},          {0x81, 252, "\u00FC"},  // u with diaeresis
      {0xB0, 0x2591, "\u2591"},                                // light shade
      {0xDA, 9484, "\u250C"},                                  // box corner
      {0xE1, 223, "\u00DF"},                                   // sharp s
      {0xFF, 160, "\u00A0"},                                   // no-break space
  };
  for (const Case& c : cases) {
    // Without int{} the byte would be streamed as a character, not as a hexadecimal number.
    SCOPED_TRACE(testing::Message() << "byte 0x" << std::hex << int{c.byte});
    EXPECT_EQ(cp437ToUnicode(c.byte), c.cp);
    std::string out;
    appendUtf8(out, cp437ToUnicode(c.byte));
    EXPECT_EQ(out, c.utf8);
  }
}

TEST(Cp437Test, EveryByteRoundTripsAndGlyphsAreDistinct) {
  std::set<char32_t> seen;
  // The counter is an int because a std::uint8_t would wrap from 255 to 0 and the loop would never
  // end.
  for (int b = 0; b < 256; ++b) {
    SCOPED_TRACE(b);
    const char32_t cp = cp437ToUnicode(static_cast<std::uint8_t>(b));
    // insert reports false for a code point already seen; two bytes sharing a glyph would leave no
    // exact inverse.
    EXPECT_TRUE(seen.insert(cp).second);
    EXPECT_EQ(unicodeToCp437(cp), std::optional<std::uint8_t>(static_cast<std::uint8_t>(b)));
  }
}

TEST(Cp437Test, CodePointsWithoutAByteGiveNothing) {
  // The control characters are here because their bytes show glyphs: byte 0x0D maps to U+266A, so
  // no byte maps to U+000D.
  for (char32_t cp : {char32_t{0x01}, char32_t{0x0D}, char32_t{0x1B}, char32_t{0x7F}, char32_t{0xC0}, char32_t{0x20AC},
                      char32_t{0x1F600}}) {
    SCOPED_TRACE(static_cast<unsigned>(cp));
    EXPECT_EQ(unicodeToCp437(cp), std::nullopt);
  }
}

TEST(Cp437Test, NearestGlyph) {
  struct Case {
    char32_t cp;
    std::uint8_t byte;
  };
  const std::vector<Case> cases = {
      {U'\u00e9', 0x82},                    // its own glyph
      {U'\u2500', 0xC4}, {U'\u00c0', 'A'},  // A grave
      {U'\u00f8', 'o'},  {U'\u00d8', 'O'}, {U'\u0151', 'o'},
      {U'\u0142', 'l'},  {U'\u017e', 'z'}, {U'\u00d7', '?'},  // the multiplication sign is no letter
      {U'\u0436', '?'},  {U'\u20ac', '?'}, {U'\U0001F600', '?'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<unsigned>(c.cp));
    EXPECT_EQ(nearestCp437(c.cp), c.byte);
  }
}

TEST(Cp437Test, Utf8EncodingLengths) {
  struct Case {
    char32_t cp;
    std::string bytes;
  };
  // The valid values sit on both sides of each change of length: U+007F takes one byte and U+0080
  // two, U+07FF two and U+0800 three, U+FFFF three and U+10000 four.
  const std::vector<Case> cases = {
      {0x7F, "\x7F"},
      {0x80, "\xC2\x80"},
      {0x7FF, "\xDF\xBF"},
      {0x800, "\xE0\xA0\x80"},
      {0xFFFF, "\xEF\xBF\xBF"},
      {0x10000, "\xF0\x90\x80\x80"},
      {0x10FFFF, "\xF4\x8F\xBF\xBF"},
      {0xD800, "\xEF\xBF\xBD"},    // surrogate: replacement character
      {0x110000, "\xEF\xBF\xBD"},  // beyond Unicode: replacement character
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<unsigned>(c.cp));
    // Starting from "x" shows that the encoding is appended and what was there is kept.
    std::string out = "x";
    appendUtf8(out, c.cp);
    EXPECT_EQ(out, "x" + c.bytes);
  }
}

}  // namespace
}  // namespace webtally
