/*
 * Checks replaceAll and the two pipe colour functions, first with tables of exact inputs and
 * outputs, then against slow models on random texts. slowReplaceAll remembers which characters
 * came from a value and searches from the start after each replacement; convertOneCodeAtATime
 * makes one pass for each colour code. The second model takes its font tags from appendPipeColours
 * itself, so it can only judge where codes are found; the table of colours is what pins the tags.
 * The generators have fixed seeds, so a failure comes back on the next run. One case also bounds
 * the running time on long inputs.
 */
#include "pages/tag_replace.h"

#include <chrono>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace webtally {
namespace {

struct ReplaceCase {
  const char* name;
  // Held as std::string rather than a character pointer, because a pointer would end the text at
  // its first NUL byte and one case has NULs inside the text and the tag.
  std::string text;
  std::string tag;
  std::string value;
  std::string expected;
};

TEST(ReplaceAllTest, FillsEveryOccurrence) {
  // For "aaa" with the tag "aa", the first two letters become "b" and the one left over is too
  // short to match, which gives "ba" and not "ab".
  const std::vector<ReplaceCase> cases = {
      {"two occurrences", "a<!--age-->b<!--age-->c", "<!--age-->", "42", "a42b42c"},
      {"whole text is the tag", "<!--age-->", "<!--age-->", "42", "42"},
      {"adjacent occurrences", "<!--age--><!--age-->", "<!--age-->", "7", "77"},
      {"absent tag leaves the text alone", "a <!--ag--> b <!--AGE-->", "<!--age-->", "42", "a <!--ag--> b <!--AGE-->"},
      {"matching is case-sensitive", "<!--Age--><!--age-->", "<!--age-->", "1", "<!--Age-->1"},
      {"empty value deletes", "x<!--t-->y<!--t-->", "<!--t-->", "", "xy"},
      {"empty tag matches nothing", "abc", "", "zz", "abc"},
      {"empty text", "", "<!--t-->", "v", ""},
      {"overlapping occurrences, leftmost first", "aaa", "aa", "b", "ba"},
      {"a value smaller than the tag", "x<!--a-very-long-tag-->y", "<!--a-very-long-tag-->", "v", "xvy"},
      {"tag bytes above 127", "\xB0\xB1\xB0\xB1", "\xB0\xB1", "\xDB", "\xDB\xDB"},
      {"embedded NUL bytes are ordinary", std::string("a\0t\0b", 5), std::string("\0t\0", 3), "-", "a-b"},
      {"long lines are never cut", std::string(300, 'x') + "<!--t-->" + std::string(300, 'y'), "<!--t-->",
       std::string(10, 'v'), std::string(300, 'x') + std::string(10, 'v') + std::string(300, 'y')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(replaceAll(c.text, c.tag, c.value), c.expected);
  }
}

TEST(ReplaceAllTest, OccurrencesFormedAroundAValue) {
  // In "<!--<!--x-->-->" the inner tag becomes "x", and the template characters on both sides then
  // make "<!--x-->" again, so a second replacement leaves "x". With the value "t-->X", the text
  // "<!--<!--t-->" first becomes "<!--t-->X"; the tag in it starts with template characters, so it
  // is replaced too and the old X stays behind the new value: "t-->XX".
  const std::vector<ReplaceCase> cases = {
      {"formed on the left of the value", "<!--<!--x-->-->", "<!--x-->", "x", "x"},
      {"formed again and again, nested", "<!--<!--<!--x-->-->-->", "<!--x-->", "x", "x"},
      {"formed on the right of the value", "abb", "ab", "a", "a"},
      {"formed on the right, repeatedly", "abbbb", "ab", "a", "a"},
      {"empty value joins its neighbours", "<!--<!--t-->t-->", "<!--t-->", "", ""},
      {"value start plus template end", "<!--t-->-->", "<!--t-->", "<!--t", "<!--t"},
      {"value end plus template start", "<!--<!--t-->", "<!--t-->", "t-->", "t-->"},
      {"value end plus template start, the value goes on", "<!--<!--t-->", "<!--t-->", "t-->X", "t-->XX"},
      {"formed inside the text, the rest of the value stays", "Hi <!--<!--name-->!", "<!--name-->", "name--> and co",
       "Hi name--> and co and co!"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(replaceAll(c.text, c.tag, c.value), c.expected);
  }
}

TEST(ReplaceAllTest, AValueHoldingItsOwnTagIsInsertedOnce) {
  // Two values "t--><!--" side by side spell "<!--t-->" across their join, but no character of it
  // comes from the template, so it stays. Replacing it would form the same tag again without end.
  const std::vector<ReplaceCase> cases = {
      {"value is exactly the tag", "<!--t-->", "<!--t-->", "<!--t-->", "<!--t-->"},
      {"value is the tag, inside a text", "a<!--t-->b", "<!--t-->", "<!--t-->", "a<!--t-->b"},
      {"value wraps the tag", "a<!--t-->b", "<!--t-->", "a<!--t-->b", "aa<!--t-->bb"},
      {"value holds the tag twice", "[<!--t-->]", "<!--t-->", "<!--t--><!--t-->", "[<!--t--><!--t-->]"},
      {"two values meet without template characters", "<!--t--><!--t-->", "<!--t-->", "t--><!--", "t--><!--t--><!--"},
      {"self-similar value", "aa", "a", "aa", "aaaa"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(replaceAll(c.text, c.tag, c.value), c.expected);
  }
}

// The rule replaceAll follows, done the slow way: while some occurrence of
// the tag holds at least one character that no value insertion produced,
// replace the leftmost such occurrence.
std::string slowReplaceAll(const std::string& text, const std::string& tag, const std::string& value) {
  // The loop below would also leave the text alone here: with no characters to compare,
  // holdsTemplateChar stays false at each position.
  if (tag.empty()) return text;
  struct Char {
    char c;
    // Travels with the character when later rounds copy it, so its origin is still known after
    // many replacements.
    bool fromValue;
  };
  std::vector<Char> current;
  for (char c : text) current.push_back({c, false});
  for (;;) {
    // The size stands for "nothing found". A real match starts before it, since the tag has at
    // least one character.
    std::size_t found = current.size();
    // Written as a sum because current.size() - tag.size() is unsigned and would wrap to a huge
    // number once the text is shorter than the tag.
    for (std::size_t q = 0; q + tag.size() <= current.size(); ++q) {
      bool matches = true;
      bool holdsTemplateChar = false;
      for (std::size_t k = 0; k < tag.size() && matches; ++k) {
        matches = current[q + k].c == tag[k];
        // One template character anywhere in the match is enough. After a mismatch the flag may be
        // incomplete, but it is read only together with matches.
        holdsTemplateChar = holdsTemplateChar || !current[q + k].fromValue;
      }
      if (matches && holdsTemplateChar) {
        found = q;
        break;
      }
    }
    // The loop comes to an end because each replacement takes away at least one template character
    // and adds none, so there are at most as many rounds as the text has characters.
    if (found == current.size()) break;
    std::vector<Char> next(current.begin(), current.begin() + static_cast<std::ptrdiff_t>(found));
    for (char c : value) next.push_back({c, true});
    next.insert(next.end(), current.begin() + static_cast<std::ptrdiff_t>(found + tag.size()), current.end());
    current = std::move(next);
  }
  std::string result;
  for (const auto& ch : current) result += ch.c;
  return result;
}

TEST(ReplaceAllTest, AgreesWithTheSlowRuleOnRandomTexts) {
  std::mt19937 rng(20040704);
  auto randomText = [&rng](const std::string& alphabet, std::size_t maxLength) {
    std::uniform_int_distribution<std::size_t> lengthOf(0, maxLength);
    // Both bounds of the distribution are inclusive, hence the minus one; the alphabet must not be
    // empty.
    std::uniform_int_distribution<std::size_t> letterOf(0, alphabet.size() - 1);
    std::string s(lengthOf(rng), ' ');
    for (char& c : s) c = alphabet[letterOf(rng)];
    return s;
  };
  // With so few letters, tags of up to four characters turn up often, also across the edges of
  // inserted values. Long alphabets would make most rounds find nothing.
  const std::vector<std::string> alphabets = {"ab", "abc", "<!-t>"};
  for (int round = 0; round < 30000; ++round) {
    const std::string& alphabet = alphabets[static_cast<std::size_t>(round) % alphabets.size()];
    std::string tag = randomText(alphabet, 4);
    // An empty tag would only show that the text comes back unchanged, so the round gets a
    // one-letter tag instead.
    if (tag.empty()) tag = alphabet.substr(0, 1);
    const std::string value = randomText(alphabet, 5);
    const std::string text = randomText(alphabet, 14);
    const std::string expected = slowReplaceAll(text, tag, value);
    const std::string actual = replaceAll(text, tag, value);
    if (actual != expected) {
      ADD_FAILURE() << "text \"" << text << "\" tag \"" << tag << "\" value \"" << value << "\": expected \""
                    << expected << "\", got \"" << actual << "\"";
      // ADD_FAILURE does not leave the test, so without the return one mistake could be reported
      // thousands of times.
      return;
    }
  }
}

TEST(ReplaceAllTest, LongInputsTakeLinearTime) {
  const std::string tag = "<!--x-->";
  // 100,000 tags spread over a line of a million characters.
  std::string manyTags;
  // Each piece is 8 characters of tag and 2 dots, so 100,000 of them make the million asserted
  // below.
  for (int i = 0; i < 100000; ++i) manyTags += tag + "..";
  // Every replacement forms the next occurrence from the template
  // characters on either side: 100,000 rounds on one line.
  std::string nested;
  for (int i = 0; i < 100000; ++i) nested += "<!--";
  nested += "x";
  for (int i = 0; i < 100000; ++i) nested += "-->";
  ASSERT_EQ(manyTags.size(), 1000000u);

  // The steady clock is not moved when the system time is set, so the difference is a true
  // duration.
  const auto start = std::chrono::steady_clock::now();
  const std::string filled = replaceAll(manyTags, tag, "ab");
  const std::string collapsed = replaceAll(nested, tag, "x");
  const std::string selfHolding = replaceAll(manyTags, tag, "a<!--x-->b");
  const auto elapsed = std::chrono::steady_clock::now() - start;

  // Each piece of 10 characters shrinks to "ab..", so 100,000 pieces make 400,000. With the
  // 10-character value further down a piece is 12 long, which makes 1,200,000.
  EXPECT_EQ(filled.size(), 400000u);
  EXPECT_EQ(filled.substr(0, 8), "ab..ab..");
  EXPECT_EQ(collapsed, "x");
  EXPECT_EQ(selfHolding.size(), 1200000u);
  EXPECT_EQ(selfHolding.substr(0, 24), "a<!--x-->b..a<!--x-->b..");
  // The limit is wide enough for a slow machine. Moving the rest of the line at each of the
  // 100,000 replacements would copy on the order of 10,000,000,000 characters.
  EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count(), 3000);
}

std::string pipeColoursOf(std::string_view text) {
  std::string out;
  appendPipeColours(out, text);
  return out;
}

// Indexed by the number of the code; entry 0 is only a filler, so loops over the codes start at 1.
const char* const kCodes[16] = {"",    "|01", "|02", "|03", "|04", "|05", "|06", "|07",
                                "|08", "|09", "|10", "|11", "|12", "|13", "|14", "|15"};

TEST(PipeColoursTest, EachCodeBecomesTheFontTagOfItsColour) {
  // The sixteen colours of the BBS's screen: a dim channel is 99, a bright
  // one FF; dim yellow is brown (55 green), bright black a dark grey (44),
  // and bright magenta is softened to D0.
  struct Case {
    const char* code;
    const char* tag;
  };
  const std::vector<Case> cases = {
      {"|01", "<font color=#000099>"},  // blue
      {"|04", "<font color=#990000>"},  // red
      {"|06", "<font color=#995500>"},  // brown
      {"|07", "<font color=#999999>"},  // light grey
      {"|08", "<font color=#444444>"},  // dark grey
      {"|10", "<font color=#00FF00>"},  // light green
      {"|13", "<font color=#D000D0>"},  // light magenta
      {"|15", "<font color=#FFFFFF>"},  // white
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(pipeColoursOf(std::string("a") + c.code + "b"), std::string("a") + c.tag + "b");
  }
  // And no two codes share a colour.
  std::set<std::string> tags;
  for (int n = 1; n <= 15; ++n) {
    const std::string tag = pipeColoursOf(kCodes[n]);
    // 13 characters of "<font color=#", 6 hex digits and the closing bracket make 20.
    EXPECT_TRUE(tag.starts_with("<font color=#") && tag.size() == 20) << tag;
    tags.insert(tag);
  }
  // The set drops duplicates, so 15 entries mean 15 different tags.
  EXPECT_EQ(tags.size(), 15u);
}

TEST(PipeColoursTest, OnlyThreeCharacterCodesOneToFifteen) {
  const std::string red = "<font color=#990000>";
  const std::string blue = "<font color=#000099>";
  struct Case {
    const char* name;
    std::string text;
    std::string expected;
  };
  // A code is the bar and exactly two digits. In "|010" the last 0 is therefore text, and in
  // "||01" the first bar has no digits after it and stays, while the second starts the code.
  const std::vector<Case> cases = {
      {"no bar at all", "plain text", "plain text"},
      {"|00 stays", "|00x", "|00x"},
      {"background code stays", "|B1x", "|B1x"},
      {"scheme code stays", "|U3x", "|U3x"},
      {"|16 stays", "|16x", "|16x"},
      {"blinking white stays", "|30x", "|30x"},
      {"|99 stays", "|99", "|99"},
      {"a digit and a blank is no code", "|7 x", "|7 x"},
      {"cut off at the end", "x|0", "x|0"},
      {"lone bar at the end", "x|", "x|"},
      {"a third digit is text", "|010", blue + "0"},
      {"double bar", "||01", "|" + blue},
      {"bar and digit before a code", "|0|01", "|0" + blue},
      {"several codes", "|04Toronto|01, ON", red + "Toronto" + blue + ", ON"},
      {"codes back to back", "|04|04", red + red},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(pipeColoursOf(c.text), c.expected);
  }
}

// Whether `text` still holds a code "|01" to "|15".
bool holdsPipeColour(const std::string& text) {
  for (int n = 1; n <= 15; ++n) {
    if (text.find(kCodes[n]) != std::string::npos) return true;
  }
  return false;
}

TEST(PipeColoursTest, TextWithoutColoursHoldsNoCodeAfterRemoval) {
  struct Case {
    const char* name;
    std::string text;
    std::string expected;
  };
  // "|0|0|0111" loses the "|01" in its middle and becomes "|0|011", then "|01", then nothing. The
  // literal with the NUL is split in two because "\001" would be read as a single octal escape.
  const std::vector<Case> cases = {
      {"one code", "|04Toronto", "Toronto"},
      {"codes that stay", "|00|16|B1", "|00|16|B1"},
      {"a code inside a code", "|0|011", ""},
      {"a letter before a code inside a code", "A|1|015", "A"},
      {"a NUL between a bar and its digits",
       std::string("|\0"
                   "01X",
                   5),
       "X"},
      {"three deep", "|0|0|0111", ""},
      {"what is left stays", "|0|01", "|0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starting with text in the output shows that the function appends and leaves what was there
    // alone.
    std::string out = "kept ";
    appendWithoutPipeColours(out, c.text);
    EXPECT_EQ(out, "kept " + c.expected);
  }
  // Whatever the text, none is left.
  std::mt19937 rng(2511);
  // The length 15 takes in the written NUL and the literal's own terminator, so bars and NULs are
  // both drawn twice as often as the other characters.
  const std::string alphabet = std::string("||0123456789x\0", 15);
  std::uniform_int_distribution<std::size_t> lengthOf(0, 24);
  std::uniform_int_distribution<std::size_t> letterOf(0, alphabet.size() - 1);
  for (int round = 0; round < 20000; ++round) {
    std::string text(lengthOf(rng), ' ');
    for (char& c : text) c = alphabet[letterOf(rng)];
    std::string out;
    appendWithoutPipeColours(out, text);
    // Only what must be gone is checked here; what must be kept is pinned by the table above.
    if (holdsPipeColour(out) || out.find('\0') != std::string::npos) {
      ADD_FAILURE() << "\"" << text << "\" left \"" << out << "\"";
      return;
    }
  }
}

// The fifteen codes replaced one after another, "|01" first, each by the
// tag the code makes on its own.
std::string convertOneCodeAtATime(std::string text) {
  for (int n = 1; n <= 15; ++n) {
    const std::string code = kCodes[n];
    const std::string tag = pipeColoursOf(code);
    std::string out;
    std::size_t from = 0;
    for (std::size_t at = text.find(code); at != std::string::npos; at = text.find(code, from)) {
      out += text.substr(from, at - from) + tag;
      // The search goes on behind the code in the old text. The inserted tags hold no bar, so
      // later passes neither find a code in them nor form one with them.
      from = at + code.size();
    }
    // Adds what follows the last code; when the code does not occur, from is still 0 and the text
    // stays as it was.
    text = out + text.substr(from);
  }
  return text;
}

TEST(PipeColoursTest, SamePageAsReplacingTheCodesInOrder) {
  std::mt19937 rng(1504);
  const std::string alphabet = "||0123456789Bx";
  std::uniform_int_distribution<std::size_t> lengthOf(0, 16);
  std::uniform_int_distribution<std::size_t> letterOf(0, alphabet.size() - 1);
  for (int round = 0; round < 20000; ++round) {
    std::string text(lengthOf(rng), ' ');
    for (char& c : text) c = alphabet[letterOf(rng)];
    const std::string expected = convertOneCodeAtATime(text);
    if (pipeColoursOf(text) != expected) {
      ADD_FAILURE() << "\"" << text << "\": expected \"" << expected << "\", got \"" << pipeColoursOf(text) << "\"";
      return;
    }
  }
}

}  // namespace
}  // namespace webtally
