#include "pages/html_text.h"

#include <random>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/text_utils.h"

namespace webtally {
namespace {

TEST(EncodeHtmlTest, Texts) {
  struct Case {
    const char* name;
    std::string text;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"empty", "", ""},
      {"printable ASCII passes", "John Smith ~ 1999 (ok) #1", "John Smith ~ 1999 (ok) #1"},
      {"the five markup characters", "&<>\"'", "&amp;&lt;&gt;&quot;&#39;"},
      {"an entity is not decoded first", "&amp;", "&amp;amp;"},
      {"a tag becomes text", "<!--location-->", "&lt;!--location--&gt;"},
      {"pipe codes pass", "|04Toronto", "|04Toronto"},
      {"smiling face", "\x01", "&#9786;"},
      {"tab shows its glyph", "\t", "&#9675;"},
      {"line feed shows its glyph", "\n", "&#9689;"},
      {"carriage return shows its glyph", "\r", "&#9834;"},
      {"last control byte", "\x1F", "&#9660;"},
      {"house", "\x7F", "&#8962;"},
      {"C cedilla", "\x80", "&#199;"},
      {"u umlaut", "\x81", "&#252;"},
      {"light shade", "\xB0", "&#9617;"},
      {"box corner", "\xDA", "&#9484;"},
      {"sharp s", "\xE1", "&#223;"},
      {"no-break space", "\xFF", "&#160;"},
      {"NUL bytes are left out", std::string("a\0b\0", 4), "ab"},
      {"mixed",
       "Andr\x82 & \x01"
       "Co",
       "Andr&#233; &amp; &#9786;Co"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(encodeHtml(c.text), c.expected);
  }
}

// Every byte either stands for itself (printable ASCII outside markup) or
// becomes a numeric entity; the entities of the 160 graphic bytes name 160
// different characters, none of them ASCII.
TEST(EncodeHtmlTest, EveryByteIsSafeAndDistinct) {
  std::set<long> codePoints;
  for (int b = 1; b <= 255; ++b) {
    SCOPED_TRACE(b);
    const std::string encoded = encodeHtml(std::string(1, static_cast<char>(b)));
    for (char c : encoded) {
      const auto u = static_cast<unsigned char>(c);
      EXPECT_TRUE(u >= 32 && u <= 126) << "byte " << int{u} << " in the output";
      EXPECT_TRUE(c != '<' && c != '>' && c != '"' && c != '\'');
    }
    const bool plain = b >= 32 && b <= 126 && b != '&' && b != '<' && b != '>' && b != '"' && b != '\'';
    if (plain) {
      EXPECT_EQ(encoded, std::string(1, static_cast<char>(b)));
      continue;
    }
    ASSERT_GE(encoded.size(), 3u);
    EXPECT_EQ(encoded.front(), '&');
    EXPECT_EQ(encoded.back(), ';');
    if (b >= 32 && b <= 126) continue;  // the named markup entities
    ASSERT_EQ(encoded[1], '#');
    const long cp = std::stol(encoded.substr(2, encoded.size() - 3));
    EXPECT_GE(cp, 160);
    codePoints.insert(cp);
  }
  EXPECT_EQ(codePoints.size(), 160u);
}

TEST(EncodeHtmlTest, TellsWhetherTheTextHeldABar) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {"", false},
      {"plain", false},
      {"|", true},
      {"a|b", true},
      {"&|<", true},
      {std::string("\x81|", 2), true},
      {"no bar & none", false},
  };
  for (const auto& [text, bar] : cases) {
    SCOPED_TRACE(text);
    std::string out;
    EXPECT_EQ(appendHtml(out, text), bar);
    EXPECT_EQ(out, encodeHtml(text));
  }
}

// The one-pass name writer gives exactly the HTML of the name in proper
// case: its fast way works on eight bytes at a time, so word starts and
// letters next to the letter ranges at chunk edges are where it could slip.
TEST(AppendHtmlProperCaseTest, IsTheHtmlOfTheNameInProperCase) {
  const std::vector<std::string> cases = {
      "",
      " ",
      "  ",
      "a",
      "THE KEEPER",
      "mcDONALD",
      "smith-jones",
      "abcdefg hijklmn",        // a word starting at the second chunk
      "abcdefgh ijklmno",       // a space opening the second chunk
      "abcdefghijklmnopqrstu",  // one word over three chunks
      "x  ",
      "  x",
      "a b c d e f g h i j k",
      "@AZ[`az{ @a [b `c {d",  // the neighbours of the letters
      "|10ACID |11RAIN",
      "|10ACID RAIN",
      "|B1|14abcdefgh ijk",
      "O'BRIEN & SON",
      "\x80\x81 ZED \xE1",
      std::string(255, 'Q'),
      std::string(254, 'q') + " z",
      std::string("NUL\0IN", 6),
  };
  for (const std::string& text : cases) {
    SCOPED_TRACE(text);
    std::string out = "kept ";
    const bool bar = appendHtmlProperCase(out, text);
    EXPECT_EQ(out, "kept " + encodeHtml(properCase(text)));
    EXPECT_EQ(bar, text.find('|') != std::string::npos);
  }
}

TEST(AppendHtmlProperCaseTest, KeepsTheOpeningColourCode) {
  struct Case {
    std::string text;
    std::string html;
  };
  const std::vector<Case> cases = {
      {"|10ACID RAIN", "|10Acid Rain"},
      {"|10ACID |11RAIN", "|10Acid |11rain"},
      {"|B1|14O'BRIEN", "|B1|14O&#39;brien"},
      {"ACID |10RAIN", "Acid |10rain"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string out;
    appendHtmlProperCase(out, c.text);
    EXPECT_EQ(out, c.html);
  }
}

TEST(AppendHtmlProperCaseTest, AgreesOnRandomNames) {
  const std::string alphabet = "abcxyzABCXYZ @[`{  09-|&'\x7F\x80\xFF";
  std::mt19937 random(1994);
  for (int i = 0; i < 3000; ++i) {
    std::string text(random() % 40, ' ');
    for (char& c : text) c = alphabet[random() % alphabet.size()];
    SCOPED_TRACE(text);
    std::string out;
    appendHtmlProperCase(out, text);
    ASSERT_EQ(out, encodeHtml(properCase(text)));
  }
}

}  // namespace
}  // namespace webtally
