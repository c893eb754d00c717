/*
 * Drives the colour writer through two consoles: a recording one that turns calls into a readable
 * log, for codes and attributes, and EncodingConsole, whose bytes show what a UTF-8 terminal
 * receives for host paths. The table tests build a fresh console for each row, so a colour left in
 * force by one row can't reach the next. Helpers that recognise, strip or discount the same codes
 * are checked here too, because layout and text handling have to fit what the writer shows.
 */
#include "colour/colour_writer.h"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "terminal/encoding_console.h"

namespace webtally {
namespace {

// Records what reaches the console as a readable text: each run of
// characters written in one attribute is preceded by "{fg/bg}" ("{fg/bg*}"
// when blinking), a glyph written with putGlyph shows as "[c]", and every
// line end shows as "<LE>".
class RecordingConsole : public Console {
 public:
  // The prefix is logged only when a character arrives in an attribute other than the last logged
  // one. A code with no text after it therefore leaves no trace in the log, which is why the
  // tables compare attribute() as well.
  void putChar(std::uint8_t c) override {
    if (!lastWritten_ || !(*lastWritten_ == attr_)) {
      log_ += "{" + std::to_string(attr_.foreground) + "/" + std::to_string(attr_.background) +
              (attr_.blink ? "*" : "") + "}";
      lastWritten_ = attr_;
    }
    log_.push_back(static_cast<char>(c));
  }
  // A character written as a glyph shows in brackets: "[c]".
  void putGlyph(std::uint8_t c) override {
    // Only the opening bracket goes through putChar, so that a colour prefix, if due, lands before
    // it and not inside the brackets.
    putChar('[');
    log_.push_back(static_cast<char>(c));
    log_.push_back(']');
  }
  // Leaves lastWritten_ alone: text that continues after a line end in the same colour gets no
  // second prefix.
  void lineEnd() override { log_ += "<LE>"; }
  void setForeground(std::uint8_t v) override {
    ++colourCalls_;
    applyForeground(attr_, v);
  }
  void setBackground(std::uint8_t v) override {
    ++colourCalls_;
    applyBackground(attr_, v);
  }
  TextAttribute attribute() const override { return attr_; }
  void flush() override { ++flushes_; }

  const std::string& log() const { return log_; }
  int colourCalls() const { return colourCalls_; }
  int flushes() const { return flushes_; }

 private:
  // Starts as 7 on 0 without blink, the state the tables expect when no code was applied.
  TextAttribute attr_{};
  // Empty until the first character, so the first run is prefixed even in the starting colours.
  std::optional<TextAttribute> lastWritten_;
  std::string log_;
  // Counts foreground and background calls together, including those that set a value already in
  // force, which comparing attributes would miss.
  int colourCalls_ = 0;
  int flushes_ = 0;
};

TextAttribute attr(std::uint8_t fg, std::uint8_t bg, bool blink) { return TextAttribute{fg, bg, blink}; }

TEST(ColourWriterTest, WritesTextApplyingCodes) {
  struct Case {
    const char* name;
    std::string text;
    int lineEnds;
    std::string log;
    TextAttribute after;
  };
  // Rows with unrecognised codes show that the scan moves on by one character. In "||12x" the
  // candidate "||1" is no code, so one bar is written; the next candidate, "|12", is applied and
  // "x" comes out in 12. Tick "^" passes 28, which is 12 plus the blink bit 16, hence "{12/0*}".
  const std::vector<Case> cases = {
      {"empty text writes nothing", "", 0, "", attr(7, 0, false)},
      {"empty text with two line ends", "", 2, "<LE><LE>", attr(7, 0, false)},
      {"negative line ends write none", "x", -3, "{7/0}x", attr(7, 0, false)},
      {"plain text in the current colour", "hi there", 1, "{7/0}hi there<LE>", attr(7, 0, false)},
      {"pipe foreground and background", "|15a|B4b|03c", 0, "{15/0}a{15/4}b{3/4}c", attr(3, 4, false)},
      {"colour stays after the text", "`%generating ", 0, "{15/0}generating ", attr(15, 0, false)},
      {"tick zero is light green", "`0done.", 0, "{10/0}done.", attr(10, 0, false)},
      {"16 to 29 are no codes", "|16|29", 0, "{7/0}|16|29", attr(7, 0, false)},
      {"31 is no code", "|31", 0, "{7/0}|31", attr(7, 0, false)},
      {"30 is blinking white", "|30x", 0, "{15/0*}x", attr(15, 0, true)},
      {"foreground code clears blink", "`^a|07b", 0, "{12/0*}a{7/0}b", attr(7, 0, false)},
      {"background code keeps blink", "`^a|B1b", 0, "{12/0*}a{12/1*}b", attr(12, 1, true)},
      {"U1 keeps the background of U5", "|U5a|U1b", 0, "{15/4}a{12/4}b", attr(12, 4, false)},
      {"lower-case codes", "|b7|u4x", 0, "{8/7}x", attr(8, 7, false)},
      {"unrecognised code shows its marker, rest read afresh", "|1a", 0, "{7/0}|1a", attr(7, 0, false)},
      {"bar before a code", "||12x", 0, "{7/0}|{12/0}x", attr(12, 0, false)},
      {"double backtick then code", "``7x", 0, "{7/0}`x", attr(7, 0, false)},
      {"unknown tick", "`*`a", 0, "{7/0}`*`a", attr(7, 0, false)},
      {"text ending in bar and digit", "a|1", 0, "{7/0}a|1", attr(7, 0, false)},
      {"text ending in a lone bar", "a|", 0, "{7/0}a|", attr(7, 0, false)},
      {"text ending in a lone backtick", "`", 1, "{7/0}`<LE>", attr(7, 0, false)},
      {"code at the very end is applied", "x|12", 0, "{7/0}x", attr(12, 0, false)},
      {"B8 is no code", "|B8", 0, "{7/0}|B8", attr(7, 0, false)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingConsole console;
    writeColoured(console, c.text, c.lineEnds);
    EXPECT_EQ(console.log(), c.log);
    EXPECT_EQ(console.attribute(), c.after);
    // One flush per call, even when the text is empty and no line end is asked for.
    EXPECT_EQ(console.flushes(), 1);
  }
}

TEST(ColourWriterTest, LiteralPiecesAreWrittenAsGlyphs) {
  struct Case {
    const char* name;
    ConsoleText message;
    int lineEnds;
    std::string log;
    TextAttribute after;
  };
  // Strings holding a NUL are built with an explicit length, as they would otherwise end at it.
  // The expected 20 is 5 characters of "{7/0}" plus five glyphs of 3 characters each.
  const std::vector<Case> cases = {
      {"empty message", ConsoleText(), 2, "<LE><LE>", attr(7, 0, false)},
      {"codes in a literal piece are shown", ConsoleText("`@a").literal("`4|12").coloured("b"), 1,
       "{12/0}a[`][4][|][1][2]b<LE>", attr(12, 0, false)},
      {"control characters in a literal piece are glyphs", ConsoleText().literal(std::string("\r\n\b\a\0", 5)), 0,
       std::string("{7/0}[\r][\n][\b][\a][\0]", 20), attr(7, 0, false)},
      {"a marker ending a piece starts no code in the next", ConsoleText("x`").literal("4").coloured("|").literal("12"),
       0, "{7/0}x`[4]|[1][2]", attr(7, 0, false)},
      {"a literal marker starts no code in the next piece",
       ConsoleText().literal("`").coloured("4|").literal("|").coloured("15"), 0, "{7/0}[`]4|[|]15", attr(7, 0, false)},
      {"the colour of a coloured piece carries over the literal one",
       ConsoleText("`@can't find ").literal("C:\\").coloured("X.hta!`7 "), 2,
       "{12/0}can't find [C][:][\\]X.hta!{7/0} <LE><LE>", attr(7, 0, false)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingConsole console;
    writeColoured(console, c.message, c.lineEnds);
    EXPECT_EQ(console.log(), c.log);
    EXPECT_EQ(console.attribute(), c.after);
    EXPECT_EQ(console.flushes(), 1);
  }
}

TEST(ColourWriterTest, HostPathsAreShownAsTheSystemNamesThem) {
  // A path of this machine reaches a UTF-8 terminal as its own characters;
  // what could act on the terminal, or is no UTF-8, shows as the code page
  // 437 glyph of each byte.
  struct Case {
    const char* name;
    std::string path;
    std::string shown;
  };
  // C2 9B is valid UTF-8 but decodes to U+009B, below the 0xA0 limit, so both bytes are shown as
  // glyphs, one at a time. The literals are split before "2J" because a hex escape would take the
  // 2 as a further digit.
  const std::vector<Case> cases = {
      {"ASCII and a colour code", "/srv/US|04RS", "/srv/US|04RS"},
      {"UTF-8 letters", "/srv/pag\xC3\xA9s/\xE2\x82\xAC\xF0\x9F\x98\x80",
       "/srv/pag\xC3\xA9s/\xE2\x82\xAC\xF0\x9F\x98\x80"},
      {"a byte that is no UTF-8", "/srv/pag\x82s", "/srv/pag\xC3\xA9s"},
      {"escape and bell", "a\x1B[2Jb\x07", "a\xE2\x86\x90[2Jb\xE2\x80\xA2"},
      {"a C1 control in UTF-8",
       "a\xC2\x9B"
       "2J",
       "a\xE2\x94\xAC\xC2\xA2"
       "2J"},
      {"a sequence cut short", "a\xC3", "a\xE2\x94\x9C"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EncodingConsole console(false);
    writeColoured(console, ConsoleText().host(c.path), 0);
    EXPECT_EQ(console.takeBytes(), c.shown);
  }
}

TEST(ColourWriterTest, HighBytesAreWrittenUnchanged) {
  RecordingConsole console;
  // Where char is signed these bytes are negative; the cast to std::uint8_t in writeCodes hands
  // them on as 0xDA, 0xC4 and 0xBF. Text outside a host piece is not decoded as UTF-8.
  writeColoured(console, "\xDA\xC4\xBF", 0);
  EXPECT_EQ(console.log(), "{7/0}\xDA\xC4\xBF");
}

// The whole vocabulary, each applied to a console that starts as yellow on
// cyan, blinking, so that every part the code must leave alone shows.
TEST(ColourWriterTest, EveryCodeMakesItsCalls) {
  struct Case {
    std::string code;
    TextAttribute after;
  };
  std::vector<Case> cases;
  // Values below 10 need the leading zero, since a pipe code is exactly two characters after the
  // bar. Expected background 3 is the starting one, and blink is off because a foreground code
  // clears it.
  for (int v = 0; v <= 15; ++v) {
    cases.push_back(
        {"|" + std::string(v < 10 ? "0" : "") + std::to_string(v), attr(static_cast<std::uint8_t>(v), 3, false)});
  }
  // A background code keeps the starting foreground 14 and its blink: "|B0" must leave 14 on 0,
  // blinking.
  for (int v = 0; v <= 7; ++v)
    cases.push_back({"|B" + std::to_string(v), attr(14, static_cast<std::uint8_t>(v), true)});
  const std::vector<Case> fixed = {
      {"|30", attr(15, 3, true)}, {"|U1", attr(12, 3, false)}, {"|U2", attr(15, 3, false)}, {"|U3", attr(4, 3, false)},
      {"|U4", attr(8, 3, false)}, {"|U5", attr(15, 4, false)}, {"`1", attr(1, 3, false)},   {"`2", attr(2, 3, false)},
      {"`3", attr(3, 3, false)},  {"`4", attr(4, 3, false)},   {"`5", attr(5, 3, false)},   {"`6", attr(6, 3, false)},
      {"`7", attr(7, 3, false)},  {"`8", attr(8, 3, false)},   {"`9", attr(9, 3, false)},   {"`0", attr(10, 3, false)},
      {"`!", attr(11, 3, false)}, {"`@", attr(12, 3, false)},  {"`#", attr(13, 3, false)},  {"`$", attr(14, 3, false)},
      {"`%", attr(15, 3, false)}, {"`^", attr(12, 3, true)},   {"`&", attr(15, 3, true)},
  };
  cases.insert(cases.end(), fixed.begin(), fixed.end());
  // 16 foregrounds, 8 backgrounds, 6 other pipe codes and 17 tick codes; a code added to the
  // writer needs a row here and a new total.
  ASSERT_EQ(cases.size(), 47u);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    RecordingConsole console;
    // Adding 16 sets blink along with colour 14.
    console.setForeground(14 + 16);
    console.setBackground(3);
    EXPECT_TRUE(applyColourCode(console, c.code));
    EXPECT_EQ(console.attribute(), c.after);
  }
}

TEST(ColourWriterTest, RejectedCandidatesChangeNothing) {
  // "|07x" and "`77" begin with a real code but have the wrong length, and "|-1" and "| 7" would
  // pass a number parser that accepts signs or blanks. The empty candidate relies on the size
  // being tested before the first character is read.
  for (const char* candidate : {"|16", "|29", "|31", "|99", "|B8", "|BA", "|U0", "|U6", "|1", "|", "`", "`*", "`a",
                                "|07x", "`77", "x07", "", "|-1", "| 7"}) {
    SCOPED_TRACE(candidate);
    RecordingConsole console;
    EXPECT_FALSE(applyColourCode(console, candidate));
    EXPECT_EQ(console.colourCalls(), 0);
  }
}

// Proper case keeps a name's opening colour codes by the test in
// base/text_utils; it must know the same codes as the writer, every pair of
// bytes after the bar.
TEST(ColourWriterTest, PipeCodesAreTheOnesProperCaseKeeps) {
  // The counters are int because a byte could never reach 256 and end the loop.
  for (int first = 0; first < 256; ++first) {
    for (int second = 0; second < 256; ++second) {
      // Built from a character list, so a zero byte is kept and the size is 3 for every pair.
      const std::string candidate = {'|', static_cast<char>(first), static_cast<char>(second)};
      RecordingConsole console;
      // ASSERT stops at the first pair that differs instead of reporting up to 65536 of them.
      ASSERT_EQ(applyColourCode(console, candidate), isPipeCode(candidate[1], candidate[2]))
          << "bytes " << first << " " << second;
    }
  }
}

TEST(ColourWriterTest, StripColourCodes) {
  struct Case {
    const char* name;
    std::string text;
    std::string stripped;
  };
  // Stripping differs from writing: "|ab" is dropped here though the writer would show it. The
  // results fit ticks being removed before bars: "|`ab" loses "`a", leaving "|b", a cut-off pipe
  // code that vanishes too.
  const std::vector<Case> cases = {
      {"empty", "", ""},
      {"no codes", "plain text", "plain text"},
      {"recognised codes", "|15help|07: `%x", "help: x"},
      {"unrecognised pairs vanish too", "|abc`qd", "cd"},
      {"backtick before bar", "`|07", "07"},
      {"double backtick", "``7", "7"},
      {"trailing bar and digit", "ab|1", "ab"},
      {"trailing lone bar", "ab|", "ab"},
      {"trailing lone backtick", "ab`", "ab"},
      {"bar swallows a backtick only after ticks are gone", "|`ab", ""},
      {"menu item label", "|U4[|U2x|U4]|U1 ", "[x] "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(stripColourCodes(c.text), c.stripped);
  }
}

TEST(ColourWriterTest, CentreColumn) {
  struct Case {
    const char* name;
    std::string text;
    int column;
  };
  const std::string helpLine =
      "|15help|07: |08[|15arrow keys|08]|07=|15move lightbar |08[|15enter|07/|15hotkey|08]|07=|15select item "
      "|08[|15esc|08]|07=|15quit menu";
  // Columns follow 40 minus half the visible length, rounded down: 11 characters give 34.5, so 34.
  // Past 80 the result goes negative and wraps in a byte: 81 gives -1, seen as 255, and 255 gives
  // -88, seen as 168.
  const std::vector<Case> cases = {
      {"empty", "", 40},
      {"ten characters", std::string(10, 'x'), 35},
      {"odd length rounds down", std::string(11, 'x'), 34},
      {"codes are not counted", "|15" + std::string(10, 'x') + "`0", 35},
      {"help line of 75 visible characters", helpLine, 2},
      {"78", std::string(78, 'x'), 1},
      {"79", std::string(79, 'x'), 0},
      {"80", std::string(80, 'x'), 0},
      {"81 wraps to the top of the byte", std::string(81, 'x'), 255},
      {"255 wraps to 168", std::string(255, 'x'), 168},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(static_cast<int>(centreColumn(c.text)), c.column);
  }
}

}  // namespace
}  // namespace webtally
