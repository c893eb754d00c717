/*
 * Checks that text splits into the right cells and joins back to the same bytes, that a typed
 * glyph is stored in the form the text already has, and that a cut falls between characters.
 * Non-ASCII input is spelt as byte escapes, so the expected form does not hang on the source
 * file's encoding.
 */
#include "editor/field_text.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace webtally {
namespace {

TEST(FieldTextTest, EachStoredFormShowsACellPerCharacter) {
  struct Case {
    const char* name;
    std::string stored;
    bool utf8;
    std::string glyphs;
    std::size_t cells;
  };
  // Some literals are split after an escape because a hex escape takes in every hex digit that
  // follows: \xaf with a c right behind it would read as one longer number.
  const std::vector<Case> cases = {
      {"ASCII", "C:\\RG", true, "C:\\RG", 5},
      {"UTF-8 letters as their code page 437 glyphs",
       "/srv/\xc3\x9cn\xc3\xaf"
       "c\xc3\xa9",
       true,
       "/srv/\x9a"
       "n\x8b"
       "c\x82",
       10},
      {"a Latin letter code page 437 lacks as its letter", "\xc3\xb8l\xc5\x91", true, "olo", 3},
      {"any other character code page 437 lacks as ?", "\xd0\xb6\xe2\x82\xac", true, "??", 2},
      {"a box-drawing character of three bytes", "\xe2\x94\x80", true, "\xc4", 1},
      {"code page 437 bytes as they are", "pag\x82s", false, "pag\x82s", 5},
      {"a control character is one cell, its glyph", "a\tb", true, "a\tb", 3},
      {"a C1 control has no glyph", "\xc2\x85", true, "?", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const FieldText text = FieldText::of(c.stored);
    EXPECT_EQ(text.utf8, c.utf8);
    EXPECT_EQ(text.glyphs(), c.glyphs);
    EXPECT_EQ(text.chars.size(), c.cells);
    EXPECT_EQ(text.stored(), c.stored);
  }
}

TEST(FieldTextTest, TypedCharactersTakeTheFormOfTheText) {
  // A typed e acute (code page 437 byte 130) names the directory the sysop
  // sees: UTF-8 beside UTF-8 or ASCII, the byte beside code page 437.
  EXPECT_EQ(FieldText::of("RG").typed(0x82), (FieldChar{0x82, "\xc3\xa9"}));
  EXPECT_EQ(FieldText::of("").typed(0xC4), (FieldChar{0xC4, "\xe2\x94\x80"}));
  // The byte 0x82 between plain letters is not UTF-8, which puts the whole text in the byte form.
  EXPECT_EQ(FieldText::of("pag\x82s").typed(0x82), (FieldChar{0x82, "\x82"}));
}

TEST(FieldTextTest, ACutEndsBetweenCharacters) {
  struct Case {
    const char* name;
    std::string stored;
    std::size_t bytes;
    std::string kept;
  };
  // In the three-byte case the first character fills 3 of the 5 bytes and the second would make 6,
  // so 3 are kept.
  const std::vector<Case> cases = {
      {"room to spare", "ab", 5, "ab"},
      {"half a character is dropped", "a\xc3\xa9", 2, "a"},
      {"three-byte characters", "\xe2\x94\x80\xe2\x94\x80", 5, "\xe2\x94\x80"},
      {"code page 437 bytes cut anywhere", "\x82\x82\x82", 2, "\x82\x82"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(wholeCharacters(c.stored, c.bytes), c.kept);
  }
}

}  // namespace
}  // namespace webtally
