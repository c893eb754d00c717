/*
 * Pins down the text helpers' promises, above all at their edges: empty input, bytes above 127,
 * numbers at the 32-bit limits and colour codes in odd places. Most tests walk a table of inputs
 * and expected results; each row runs under a SCOPED_TRACE and is checked with EXPECT_EQ, so one
 * bad row is named and the rows after it still run. Proper case gets two further checks: random
 * texts compared with a slow reference written here, and one very long text that a quadratic
 * method could not get through in time. The tests share no state and can run in any order.
 */
#include "base/text_utils.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace webtally {
namespace {

TEST(TextUtilsTest, CaseTouchesAsciiLettersOnly) {
  // The punctuation sits directly beside the letter ranges ("@" and "[" around "A".."Z", "`" and
  // "{" around "a".."z"), so a range bound that is off by one shows up here.
  EXPECT_EQ(upperCase("abc XYZ 09 \x82\xA4 [`{@"), "ABC XYZ 09 \x82\xA4 [`{@");
  EXPECT_EQ(upperCase(""), "");
  EXPECT_EQ(lowerCaseChar('A'), 'a');
  EXPECT_EQ(lowerCaseChar('Z'), 'z');
  // Where plain char is signed, '\x80' is -128 and falls below 'A'; where it is unsigned, it is
  // 128 and lies above 'Z'. Either way it must come back unchanged.
  for (char c : {'a', '@', '[', '0', ' ', '\x80', '\x8E'}) {
    // As an int the trace shows a code number; a char would put the raw byte into the test output.
    SCOPED_TRACE(static_cast<int>(c));
    EXPECT_EQ(lowerCaseChar(c), c);
  }
}

TEST(TextUtilsTest, IntToText) {
  EXPECT_EQ(intToText(0), "0");
  EXPECT_EQ(intToText(42), "42");
  EXPECT_EQ(intToText(-7), "-7");
  // The smallest value has no positive counterpart in 32 bits, so code that negates first and then
  // writes digits would overflow here.
  EXPECT_EQ(intToText(std::numeric_limits<std::int32_t>::min()), "-2147483648");
  EXPECT_EQ(intToText(std::numeric_limits<std::int32_t>::max()), "2147483647");
}

TEST(TextUtilsTest, TextToIntReadsTheLeadingNumber) {
  struct Case {
    std::string text;
    std::int32_t value;
  };
  // Several rows depend on the single retry on the part before the failing character: "$1G" is
  // read again as "$1" and gives 1, while "- 5" is read again as "-", which holds no number, and
  // gives 0. The limits differ by sign: 2147483648 is one too many, but -2147483648 still fits.
  const std::vector<Case> cases = {
      {"", 0},
      {"0", 0},
      {"12abc", 12},
      {"12 34", 12},
      {" 42", 42},
      {"   42x", 42},
      {"-7", -7},
      {"+7", 7},
      {"007", 7},
      {"abc", 0},
      {"-", 0},
      {"+", 0},
      {" ", 0},
      {"$1F", 31},
      {"$1f", 31},
      {"-$10", -16},
      {"$1G", 1},
      {"$", 0},
      {"$G", 0},
      {"12-", 12},
      {"- 5", 0},
      {"2147483647", 2147483647},
      {"-2147483648", std::numeric_limits<std::int32_t>::min()},
      {"$7FFFFFFF", 2147483647},
      {"-$80000000", std::numeric_limits<std::int32_t>::min()},
      // A leading number outside the 32-bit range counts as no number.
      {"2147483648", 0},
      {"-2147483649", 0},
      {"99999999999abc", 0},
      {"$80000000", 0},
      {"$FFFFFFFF", 0},
      {"00000000000000000000012", 12},
  };
  for (const Case& c : cases) {
    // The quotes make leading and trailing spaces, and the empty text, visible in a failure
    // message.
    SCOPED_TRACE("\"" + c.text + "\"");
    EXPECT_EQ(textToInt(c.text), c.value);
  }
}

TEST(TextUtilsTest, CopyRange) {
  struct Case {
    std::string text;
    std::size_t first;
    std::size_t last;
    std::string result;
  };
  // Positions count from 1, so 4 to 5 of "07-04-1999" is "04". A `last` of 254 on this
  // ten-character text stops at its end, and a `first` of 0 with a `last` of 2 still gives two
  // characters, not three.
  const std::vector<Case> cases = {
      {"07-04-1999", 1, 2, "07"},
      {"07-04-1999", 4, 5, "04"},
      {"07-04-1999", 7, 10, "1999"},
      {"07-04-1999", 7, 254, "1999"},
      {"abc", 3, 3, "c"},
      {"abc", 4, 9, ""},
      {"", 1, 1, ""},
      {"abc", 0, 2, "ab"},
      {"abc", 3, 2, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text + " " + std::to_string(c.first) + ".." + std::to_string(c.last));
    EXPECT_EQ(copyRange(c.text, c.first, c.last), c.result);
  }
}

TEST(TextUtilsTest, ProperCase) {
  struct Case {
    std::string text;
    std::string result;
  };
  const std::vector<Case> cases = {
      {"", ""},
      {" ", "  "},
      {"ab  ", "Ab   "},
      {"ab ", "Ab "},
      {"JOHN smith", "John Smith"},
      {"mcDONALD", "Mcdonald"},
      {" anna", " Anna"},
      {"smith-jones", "Smith-jones"},
      {"o'BRIEN", "O'brien"},
      {"a  b", "A  B"},
      {"  x", "  X"},
      {"\x82MILE \x8E", "\x82mile \x8E"},  // bytes above 127 pass unchanged
      {"1st PLACE", "1st Place"},
      {"|10ACID RAIN", "|10Acid Rain"},
      {"|10ACID |11RAIN", "|10Acid |11rain"},  // only the text's opening codes
      {"|B1|14ace", "|B1|14Ace"},
      {"|u5|b7ZED", "|u5|b7Zed"},  // code letters in either case
      {"|16ACE", "|16ace"},        // not a colour: "|" is the word's start
      {"|1", "|1"},                // a cut-off code
      {"|10", "|10"},
      {"|10 ab", "|10 Ab"},
      {"`4ACE", "`4ace"},  // tick codes are not skipped
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("\"" + c.text + "\"");
    EXPECT_EQ(properCase(c.text), c.result);
  }
}

// The slot-by-slot definition: slot 1 starts at position 1 and slot k just
// after the (k-1)-th space; each slot's word is the run of non-space
// characters from its start, with its first letter upper case and the rest
// lower case, and the words are joined with single spaces. A slot that
// starts on a space that is the last character gives a single space.
// Quadratic, but obviously right for short texts.
std::string properCaseByWords(const std::string& text) {
  // For "ab  " the slots start at 0, 3 and 4. They give "Ab", a single space and an empty word;
  // joined with two spaces that makes "Ab" and three spaces, one more than the input had.
  std::vector<std::size_t> slotStarts = {0};
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == ' ') slotStarts.push_back(i + 1);
  }
  std::string out;
  for (std::size_t k = 0; k < slotStarts.size(); ++k) {
    const std::size_t start = slotStarts[k];
    std::string word;
    // The size test comes first and keeps text[start] in range: after a trailing space the last
    // slot starts at text.size(), where the loop below adds nothing and the word stays empty.
    if (start + 1 == text.size() && text[start] == ' ') {
      word = " ";
    } else {
      for (std::size_t i = start; i < text.size() && text[i] != ' '; ++i) word.push_back(text[i]);
    }
    word = upperCase(word);
    for (std::size_t i = 1; i < word.size(); ++i) word[i] = lowerCaseChar(word[i]);
    if (k > 0) out += ' ';
    out += word;
  }
  return out;
}

TEST(TextUtilsTest, ProperCaseMatchesTheWordByWordDefinition) {
  // There is no "|" in the alphabet because the reference knows nothing of colour codes and would
  // disagree with properCase on a text that opens with one. One character in five is a space, so
  // doubled and trailing spaces come up often.
  const std::string alphabet = "aZ -\x82";
  // The fixed seed repeats the same texts on every run with a given standard library, so a failure
  // can be reproduced.
  std::mt19937 rng(12345);
  std::uniform_int_distribution<std::size_t> length(0, 14);
  std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
  for (int n = 0; n < 5000; ++n) {
    std::string text;
    // The length is drawn once, in the loop's initialiser; a draw of 0 leaves the text empty.
    for (std::size_t len = length(rng); text.size() < len;) text += alphabet[pick(rng)];
    SCOPED_TRACE("\"" + text + "\"");
    // ASSERT ends the test at the first mismatch, where EXPECT could report thousands of them.
    ASSERT_EQ(properCase(text), properCaseByWords(text));
  }
}

TEST(TextUtilsTest, ProperCaseOfALongTextKeepsItsShape) {
  // Long enough that a per-slot rescan of the text would not finish in time.
  std::string text;
  std::string expected;
  for (int i = 0; i < 200000; ++i) {
    text += "aB ";
    expected += "Ab ";
  }
  // The text ends in one space that follows a letter, so no extra space is expected.
  EXPECT_EQ(properCase(text), expected);
}

TEST(TextUtilsTest, PadText) {
  struct Case {
    const char* name;
    std::string text;
    int width;
    int side;
    std::string result;
  };
  // "|U2abc" is six characters long but three visible ones, so a width of 5 adds two spaces. A
  // negative width must add none, and a width above 255 must not wrap.
  const std::vector<Case> cases = {
      {"left, codes not counted", "|U2abc", 5, 0, "|U2abc  "},
      {"right, codes not counted", "|U2abc", 5, 1, "  |U2abc"},
      {"already as wide", "abcde", 5, 0, "abcde"},
      {"wider is never cut", "abcdefg", 5, 1, "abcdefg"},
      {"empty text", "", 3, 0, "   "},
      {"zero width", "ab", 0, 0, "ab"},
      {"negative width", "ab", -4, 1, "ab"},
      {"beyond 255 characters", "x", 300, 0, "x" + std::string(299, ' ')},
      {"other side leaves the text", "ab", 5, 2, "ab"},
      {"negative side leaves the text", "ab", 5, -1, "ab"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(padText(c.text, c.width, c.side), c.result);
  }
}

TEST(TextUtilsTest, TypingDistanceCountsEachSlipOnce) {
  struct Case {
    const char* a;
    const char* b;
    std::size_t distance;
  };
  // "ca" to "abc" costs 3, not 2: swapping to "ac" and then inserting a "b" between the swapped
  // letters does not count as a way, since a swapped pair is not edited again.
  const std::vector<Case> cases = {
      {"users", "users", 0},     {"USERS", "users", 0},     {"usres", "users", 1}, {"user", "users", 1},
      {"userss", "users", 1},    {"usars", "users", 1},     {"", "all", 3},        {"all", "", 3},
      {"--helpme", "--help", 2}, {"hsitory", "history", 1}, {"ca", "abc", 3},      {"nodelist", "bbslist", 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " / " + c.b);
    EXPECT_EQ(typingDistance(c.a, c.b), c.distance);
    // The distance must not depend on which word was typed, so each pair is measured both ways.
    EXPECT_EQ(typingDistance(c.b, c.a), c.distance);
  }
}

TEST(TextUtilsTest, ShownArgumentKeepsUtf8AndEscapesTheRest) {
  struct Case {
    const char* name;
    std::string typed;
    std::string shown;
  };
  // The zero byte is appended separately because a string built from a plain literal would stop at
  // it, and "\xff" stands apart from "abc" because those letters would be read as more hexadecimal
  // digits. The C1 control is well-formed UTF-8 and is escaped all the same, as it could act on a
  // terminal.
  const std::vector<Case> cases = {
      {"ASCII and a backslash stay", "C:\\RG users", "C:\\RG users"},
      {"UTF-8 stays as it is", "\xc3\xa9users \xe2\x94\x80 \xf0\x9f\x99\x82",
       "\xc3\xa9users \xe2\x94\x80 \xf0\x9f\x99\x82"},
      {"tab, line feed and carriage return by name", "a\tb\nc\rd", "a\\tb\\nc\\rd"},
      {"other control characters in hexadecimal", std::string("\x01\x1b\x7f", 3) + std::string(1, '\0'),
       "\\x01\\x1b\\x7f\\x00"},
      {"a C1 control byte by byte", "\xc2\x85", "\\xc2\\x85"},
      {"a byte that is no UTF-8",
       "\xff"
       "abc",
       "\\xffabc"},
      {"half a character", "ab\xc3", "ab\\xc3"},
      {"an overlong form", "\xc0\xaf", "\\xc0\\xaf"},
      {"a surrogate", "\xed\xa0\x80", "\\xed\\xa0\\x80"},
      {"code page 437 text is no UTF-8", "pag\x82s", "pag\\x82s"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(shownArgument(c.typed), c.shown);
  }
}

TEST(TextUtilsTest, NearestWordAllowsOneSlipInAShortWordAndTwoInALonger) {
  const std::vector<std::string> known = {"all", "sample", "settings"};
  struct Case {
    const char* typed;
    std::optional<std::string> nearest;
  };
  // "al" is one insertion from "all" and is accepted; "a" needs two, which is too many for a word
  // of three letters. "SAMPEL" is a single swap from "sample" once case is ignored.
  const std::vector<Case> cases = {
      {"al", "all"},        {"a", std::nullopt},     {"smaple", "sample"}, {"setings", "settings"},
      {"SAMPEL", "sample"}, {"xyzzy", std::nullopt}, {"", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    EXPECT_EQ(nearestWord(c.typed, known), c.nearest);
  }
}

}  // namespace
}  // namespace webtally
