/*
 * Feeds strings of text and escape sequences to an AnsiInterpreter one character at a time, then
 * reads the result back from the Screen it was built on. Three tables of cases cover where the
 * cursor ends, which attribute is current and what text the first two rows hold; a last test looks
 * at single cells after clearing. Table cases get a Screen and interpreter of their own, since
 * bold, blink, the colour index and the saved position would otherwise leak into the next case.
 * Positions count from 1 and are passed column first, while the sequences name the row first.
 */
#include "terminal/ansi_interpreter.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/screen_text.h"

namespace webtally {
namespace {

// A std::string, so that + joins it to the literals that follow. Keeping it apart also protects
// the hex escape, which would take in any hex digit written directly after it.
const std::string kEsc = "\x1b";

// The interpreter keeps its state between calls, so a sequence or a colour begun in one call
// carries on in the next. The cast makes the byte value independent of whether plain char is
// signed.
void feed(AnsiInterpreter& ansi, const std::string& text) {
  for (const char c : text) ansi.putChar(static_cast<std::uint8_t>(c));
}

// Takes PC colour numbers, not the digits of the sequence: 31 is expected as foreground 4, 44 as
// background 1, and brightening adds 8, so 1;31 is 12.
TextAttribute attr(std::uint8_t fg, std::uint8_t bg, bool blink) { return TextAttribute{fg, bg, blink}; }

// Gives a failed comparison readable text, such as "10/0 blink". std::to_string matters here,
// because a std::uint8_t appended directly would go in as a character and not as a number.
std::string describe(const TextAttribute& a) {
  return std::to_string(a.foreground) + "/" + std::to_string(a.background) + (a.blink ? " blink" : "");
}

TEST(AnsiInterpreterTest, MovesTheCursor) {
  struct Case {
    const char* name;
    int startColumn;
    int startRow;
    // Held as std::string because most inputs are built by adding to kEsc at run time.
    std::string input;
    int column;
    int row;
  };
  // Sequences give row then column, so [5;10H expects column 10, row 5. Moves are refused whole
  // and not shortened: three up from row 2 stays on row 2. Numbers stop at two digits, so [123C
  // from column 1 moves 12, to 13. Tab and form feed act in the middle of a sequence without
  // ending it: in [1\t2C the tab goes from column 1 to 8, then the collected 12 moves on to 20.
  // After a carriage return the C is an ordinary letter, hence 30 to 31.
  const std::vector<Case> cases = {
      {"row and column", 1, 1, kEsc + "[5;10H", 10, 5},
      {"two-digit row, one-digit column", 1, 1, kEsc + "[12;5H", 5, 12},
      {"H alone goes home", 30, 9, kEsc + "[H", 1, 1},
      {"f alone goes home", 30, 9, kEsc + "[f", 1, 1},
      {"row left out", 30, 9, kEsc + "[;5H", 5, 1},
      {"column left out", 30, 9, kEsc + "[7H", 1, 7},
      {"column of three digits reads its first two", 1, 1, kEsc + "[1;100H", 10, 1},
      {"row 0 is ignored", 30, 9, kEsc + "[0;5H", 30, 9},
      {"row beyond the screen is ignored", 30, 9, kEsc + "[26;5H", 30, 9},
      {"last cell", 1, 1, kEsc + "[25;80f", 80, 25},
      {"up", 10, 10, kEsc + "[3A", 10, 7},
      {"up without a number moves one", 10, 10, kEsc + "[A", 10, 9},
      {"up past the top does not move", 10, 2, kEsc + "[3A", 10, 2},
      {"up to the top row", 10, 4, kEsc + "[3A", 10, 1},
      {"down to the bottom row", 10, 1, kEsc + "[24B", 10, 25},
      {"down past the bottom does not move", 10, 2, kEsc + "[24B", 10, 2},
      {"right", 10, 3, kEsc + "[5C", 15, 3},
      {"right by zero does not move", 10, 3, kEsc + "[0C", 10, 3},
      {"right without a number moves one", 10, 3, kEsc + "[C", 11, 3},
      {"right by three digits uses the first two", 1, 3, kEsc + "[123C", 13, 3},
      {"right to the last column", 1, 3, kEsc + "[79C", 80, 3},
      {"right past the edge does not move", 1, 3, kEsc + "[80C", 1, 3},
      {"left", 10, 3, kEsc + "[4D", 6, 3},
      {"left to column 1", 10, 3, kEsc + "[9D", 1, 3},
      {"left past the edge does not move", 10, 3, kEsc + "[10D", 10, 3},
      {"restore returns to the saved place", 1, 1, kEsc + "[5;10H" + kEsc + "[s" + kEsc + "[H" + kEsc + "[u", 10, 5},
      {"saved place survives a form feed", 1, 1, kEsc + "[5;10H" + kEsc + "[s\f" + kEsc + "[u", 10, 5},
      {"restore before any save stays put", 30, 9, kEsc + "[u", 30, 9},
      {"tab from column 1", 1, 4, "\t", 8, 4},
      {"tab from column 8 goes a full eight", 8, 4, "\t", 16, 4},
      {"tab from column 9", 9, 4, "\t", 16, 4},
      {"tab from column 80 wraps", 80, 4, "\t", 8, 5},
      {"tab inside a sequence acts at once and the sequence goes on", 1, 4, kEsc + "[1\t2C", 20, 4},
      {"form feed inside a sequence acts at once and the sequence goes on", 30, 9, kEsc + "[\f2B", 1, 3},
      {"carriage return abandons a sequence without moving", 30, 9, kEsc + "[2\rC", 31, 9},
      {"sequence text is shown and the line ended", 30, 9, kEsc + "[1;2\x0e", 1, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Declared before the interpreter, which holds a reference to it and so must be destroyed
    // first.
    Screen screen;
    AnsiInterpreter ansi(screen);
    // Places the cursor through the screen and not with an H sequence, so a fault in positioning
    // cannot upset the cases for the other moves. It works because the interpreter reads the
    // cursor from the screen.
    screen.goTo(c.startColumn, c.startRow);
    feed(ansi, c.input);
    EXPECT_EQ(screen.cursorColumn(), c.column);
    EXPECT_EQ(screen.cursorRow(), c.row);
  }
}

TEST(AnsiInterpreterTest, SetsTheAttribute) {
  struct Case {
    const char* name;
    std::string input;
    TextAttribute expected;
  };
  // The colour index starts at 0 although the screen starts with foreground 7, so bold alone
  // expects 0 + 8 = 8, not 15. Order within a sequence counts: 1;31 gives 12, but 31;1 stays 4
  // until a later sequence applies the bold, as 2J does. The two long inputs sit on either side of
  // the length limit, not counting the escape: 1 + 251 + 3 = 255 characters are carried out, 256
  // are dropped.
  const std::vector<Case> cases = {
      {"reset undoes colours, bold and blink", kEsc + "[1;5;32;44m" + kEsc + "[0m", attr(7, 0, false)},
      {"reset then blue background", kEsc + "[0;44m", attr(7, 1, false)},
      {"reset then foreground clears the background", kEsc + "[44m" + kEsc + "[0;31m", attr(4, 0, false)},
      {"colour given before the reset is kept", kEsc + "[44m" + kEsc + "[32;0m", attr(2, 0, false)},
      {"reset then bold", kEsc + "[0;1m", attr(15, 0, false)},
      {"reset then blink", kEsc + "[0;5m", attr(7, 0, true)},
      {"reset then bold and blink", kEsc + "[0;1;5m", attr(15, 0, true)},
      {"reset, bold and background", kEsc + "[0;1;44m", attr(15, 1, false)},
      {"bold before a colour brightens it", kEsc + "[1;31m", attr(12, 0, false)},
      {"bold after a colour leaves it", kEsc + "[31;1m", attr(4, 0, false)},
      {"bold persists into later sequences", kEsc + "[1m" + kEsc + "[32m", attr(10, 0, false)},
      {"bold alone brightens colour index 0", kEsc + "[1m", attr(8, 0, false)},
      {"bold alone brightens the last colour", kEsc + "[34m" + kEsc + "[1m", attr(9, 0, false)},
      {"empty m brightens without setting bold", kEsc + "[m" + kEsc + "[32m", attr(2, 0, false)},
      {"empty J brightens", kEsc + "[33m" + kEsc + "[J", attr(14, 0, false)},
      {"unsupported attribute brightens", kEsc + "[33m" + kEsc + "[7m", attr(14, 0, false)},
      {"blink makes the current colour blink", kEsc + "[32m" + kEsc + "[5m", attr(2, 0, true)},
      {"blink with bold makes the bright colour blink", kEsc + "[1;32m" + kEsc + "[5m", attr(10, 0, true)},
      {"blink before a colour", kEsc + "[5;33m", attr(6, 0, true)},
      {"red background alone keeps the foreground", kEsc + "[41m", attr(7, 4, false)},
      {"three digits read as 10 then 0", kEsc + "[31;44m" + kEsc + "[100m", attr(7, 0, false)},
      {"one-digit parameter that is no attribute", kEsc + "[1;3;36m", attr(11, 0, false)},
      {"clear re-applies a bold given after the colour", kEsc + "[31;1m" + kEsc + "[2J", attr(12, 0, false)},
      {"J with 0 resets", kEsc + "[32m" + kEsc + "[0J", attr(7, 0, false)},
      {"lone escape clears bold", kEsc + "[1m" + kEsc + "x" + kEsc + "[32m", attr(2, 0, false)},
      {"lone escape clears blink", kEsc + "[5m" + kEsc + "x" + kEsc + "[32m", attr(2, 0, false)},
      {"sequence of 255 characters is carried out", kEsc + "[" + std::string(251, ';') + "31m", attr(4, 0, false)},
      {"longer sequence is dropped", kEsc + "[" + std::string(252, ';') + "31m", attr(7, 0, false)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Screen screen;
    AnsiInterpreter ansi(screen);
    feed(ansi, c.input);
    // Compared as text, so that a mismatch shows both colour pairs.
    EXPECT_EQ(describe(screen.attribute()), describe(c.expected));
  }
}

TEST(AnsiInterpreterTest, WritesText) {
  struct Case {
    const char* name;
    std::string input;
    // Expected rows leave out blanks at the end, but those in front count: "  X" means that X
    // stands in column 3.
    std::string row1;
    std::string row2;
    int column;
    int row;
  };
  // In [?25hHi the h ends nothing and the H does, so 25 is taken as the column and i lands there
  // behind 24 blanks. In the last case the bracket and 254 zeros fill the 255 characters; the 5
  // goes over the limit and is lost with them, and C and X are written as text. The tab after x
  // starts in column 80, wraps, and leaves z in column 8 of row 2.
  const std::vector<Case> cases = {
      {"plain text", "Hi", "Hi", "", 3, 1},
      {"control characters keep their meaning", "abc\b\bX\r\nY", "aXc", "Y", 2, 2},
      {"lone escape shows it and the next character", kEsc + "xA", kEsc + "xA", "", 4, 1},
      {"escape restarts an unfinished sequence", kEsc + "[5" + kEsc + "[2CX", "  X", "", 4, 1},
      {"carriage return abandons the sequence silently", "ab" + kEsc + "[3\rX", "abX", "", 4, 1},
      {"unknown final keeps collecting", kEsc + "[?25hHi", std::string(24, ' ') + "i", "", 26, 1},
      {"sequence text is shown", kEsc + "[1;2\x0e", "[1;2\x0e", "", 1, 2},
      {"tab writes blanks", "a\tb", "a      b", "", 9, 1},
      {"tab at column 80 ends on the next line", kEsc + "[1;79Hx\tz", std::string(78, ' ') + "x",
       std::string(7, ' ') + "z", 9, 2},
      {"form feed clears, inside a sequence too", "abc" + kEsc + "[\f2CX", "  X", "", 4, 1},
      {"clear to end of line", "abcdef" + kEsc + "[4D" + kEsc + "[K", "ab", "", 3, 1},
      {"lower-case k clears too", "abcdef" + kEsc + "[4D" + kEsc + "[k", "ab", "", 3, 1},
      {"2J clears the screen", "abc\r\ndef" + kEsc + "[2J", "", "", 1, 1},
      {"0J does not clear", "abc" + kEsc + "[0J", "abc", "", 4, 1},
      {"dropped long sequence writes what follows", kEsc + "[" + std::string(254, '0') + "5CX", "CX", "", 3, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Screen screen;
    AnsiInterpreter ansi(screen);
    feed(ansi, c.input);
    EXPECT_EQ(rowTextTrimmed(screen, 1), c.row1);
    EXPECT_EQ(rowTextTrimmed(screen, 2), c.row2);
    // The cursor shows what trimmed text cannot, for instance that K leaves it at column 3 while
    // it blanks the rest of the row.
    EXPECT_EQ(screen.cursorColumn(), c.column);
    EXPECT_EQ(screen.cursorRow(), c.row);
  }
}

TEST(AnsiInterpreterTest, ClearingUsesTheCurrentBackground) {
  Screen screen;
  AnsiInterpreter ansi(screen);
  // Six letters leave the cursor in column 7 and three left brings it to 4, so K clears columns 4
  // to 80. The colour changes after the letters are written, which lets the checks tell old cells
  // from cleared ones.
  feed(ansi, "abcdef" + kEsc + "[44m" + kEsc + "[3D" + kEsc + "[K");
  // Just left of the cleared part: the letter and its old background must both survive.
  EXPECT_EQ(screen.cell(3, 1), (Cell{'c', attr(7, 0, false)}));
  EXPECT_EQ(screen.cell(4, 1), (Cell{' ', attr(7, 1, false)}));
  EXPECT_EQ(screen.cell(80, 1), (Cell{' ', attr(7, 1, false)}));

  // Goes on with the same screen and interpreter, so background 1 is still current without being
  // set again.
  feed(ansi, "x" + kEsc + "[2J");
  // The first and last cells stand for the whole screen; the first held a letter on background 0
  // until now.
  EXPECT_EQ(screen.cell(1, 1), (Cell{' ', attr(7, 1, false)}));
  EXPECT_EQ(screen.cell(80, 25), (Cell{' ', attr(7, 1, false)}));
}

}  // namespace
}  // namespace webtally
