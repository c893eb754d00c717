/*
 * Drives a Screen through its public calls and checks the cells, cursor position, bell count and
 * row text that result. Positions are column first, then row, both counted from 1, on a screen of
 * 80 by 25. The table tests build a fresh Screen for each case, so nothing carries over between
 * cases, and SCOPED_TRACE puts the case's name into a failure.
 */
#include "terminal/screen.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/screen_text.h"

namespace webtally {
namespace {

// Goes through putChar byte by byte, so the text takes the current attribute and wraps or scrolls
// just as single characters do.
void write(Screen& s, const std::string& text) {
  for (char c : text) s.putChar(static_cast<std::uint8_t>(c));
}

TEST(Screen, WritesInCurrentAttributeAndWrapsAfterColumn80) {
  Screen s;
  s.goTo(79, 1);
  // 28 is 16 + 12: the expected cells show the 16 as blink and the 12 as the foreground.
  s.setForeground(28);  // light red, blinking
  s.putChar('a');
  s.setBackground(3);
  // This fills column 80, and the cursor is expected on row 2 at once, not only when the next
  // character arrives.
  s.putChar('b');
  EXPECT_EQ(s.cursorColumn(), 1);
  EXPECT_EQ(s.cursorRow(), 2);
  // 2 carries no 16, so this also ends the blinking, while background 3 stays in force.
  s.setForeground(2);
  s.putChar('c');

  EXPECT_EQ(s.cell(79, 1), (Cell{'a', TextAttribute{12, 0, true}}));
  EXPECT_EQ(s.cell(80, 1), (Cell{'b', TextAttribute{12, 3, true}}));
  EXPECT_EQ(s.cell(1, 2), (Cell{'c', TextAttribute{2, 3, false}}));
  EXPECT_EQ(s.cursorColumn(), 2);
  EXPECT_EQ(s.cursorRow(), 2);
}

TEST(Screen, BottomLineScrollsAndNewLineTakesCurrentAttribute) {
  struct Case {
    const char* name;
    void (*moveBelow)(Screen&);
    int expectedColumn;
  };
  const std::vector<Case> cases = {
      {"line end", [](Screen& s) { s.lineEnd(); }, 1},
      {"line feed keeps column", [](Screen& s) { s.putChar(10); }, 41},
      {"character in column 80 wraps",
       [](Screen& s) {
         // The other cases start from column 41; this one needs the last column, where a single
         // character both writes and leaves row 25.
         s.goTo(80, 25);
         s.putChar('Z');
       },
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Screen s;
    write(s, "top");
    s.goTo(1, 2);
    write(s, "second");
    s.goTo(1, 25);
    write(s, "bottom");
    s.goTo(41, 25);
    // Set before the scroll, so the new bottom row must show background 4 beside the untouched
    // foreground 7.
    s.setBackground(4);
    c.moveBelow(s);

    EXPECT_EQ(rowTextTrimmed(s, 1), "second");
    // Only the first six characters are compared, because the wrapping case also leaves its Z in
    // column 80 of this row.
    EXPECT_EQ(s.rowText(24).substr(0, 6), "bottom");
    EXPECT_EQ(rowTextTrimmed(s, 25), "");
    for (int col = 1; col <= Screen::kColumns; ++col) {
      // ASSERT rather than EXPECT: one wrong column ends the test instead of giving up to 80
      // failures.
      ASSERT_EQ(s.cell(col, 25), (Cell{' ', TextAttribute{7, 4, false}})) << "column " << col;
    }
    EXPECT_EQ(s.cursorRow(), 25);
    EXPECT_EQ(s.cursorColumn(), c.expectedColumn);
  }
  // The character that causes the scroll belongs to the old line and must move up with it, from
  // row 25 to 24.
  Screen s;
  s.goTo(80, 25);
  s.putChar('Z');
  EXPECT_EQ(s.cell(80, 24).ch, 'Z');
}

TEST(Screen, ControlCharactersMoveTheCursorWithoutWriting) {
  struct Case {
    const char* name;
    int column, row;
    std::uint8_t ch;
    int expectedColumn, expectedRow, expectedBells;
  };
  const std::vector<Case> cases = {
      {"carriage return", 10, 5, 13, 1, 5, 0},
      {"line feed", 10, 5, 10, 10, 6, 0},
      {"backspace", 10, 5, 8, 9, 5, 0},
      {"backspace at column 1 stays on the row", 1, 5, 8, 1, 5, 0},
      {"bell", 10, 5, 7, 10, 5, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Screen s;
    s.goTo(1, c.row);
    // Eleven characters cover columns 1 to 11, so the cursor in column 1 or 10 stands on text, and
    // a control character that wrote or erased a cell would show.
    write(s, "abcdefghijk");
    s.goTo(c.column, c.row);
    s.putChar(c.ch);
    EXPECT_EQ(s.cursorColumn(), c.expectedColumn);
    EXPECT_EQ(s.cursorRow(), c.expectedRow);
    EXPECT_EQ(s.bellCount(), c.expectedBells);
    EXPECT_EQ(rowTextTrimmed(s, c.row), "abcdefghijk");
    EXPECT_EQ(rowTextTrimmed(s, c.row - 1), "");
    EXPECT_EQ(rowTextTrimmed(s, c.row + 1), "");
  }
}

TEST(Screen, ClearFillsWithCurrentAttributeAndHomesCursor) {
  Screen s;
  write(s, "hello");
  // Starts away from the corner, so that the move to column 1, row 1 can be seen.
  s.goTo(30, 12);
  s.setForeground(14);
  s.setBackground(1);
  s.clear();
  EXPECT_EQ(s.cursorColumn(), 1);
  EXPECT_EQ(s.cursorRow(), 1);
  for (int row = 1; row <= Screen::kRows; ++row) {
    for (int col = 1; col <= Screen::kColumns; ++col) {
      ASSERT_EQ(s.cell(col, row), (Cell{' ', TextAttribute{14, 1, false}})) << col << "," << row;
    }
  }
}

TEST(Screen, ClearToEndOfLineBlanksFromCursorInCurrentAttribute) {
  Screen s;
  s.goTo(1, 3);
  write(s, std::string(80, 'x'));  // wraps onto row 4
  write(s, "next");
  // Column 3 is itself cleared, so of the 80 written characters only the two in columns 1 and 2
  // remain.
  s.goTo(3, 3);
  s.setForeground(15);
  s.setBackground(2);
  s.clearToEndOfLine();

  EXPECT_EQ(s.cursorColumn(), 3);
  EXPECT_EQ(s.cursorRow(), 3);
  EXPECT_EQ(rowTextTrimmed(s, 3), "xx");
  EXPECT_EQ(s.cell(2, 3).attr, TextAttribute{});
  for (int col = 3; col <= Screen::kColumns; ++col) {
    ASSERT_EQ(s.cell(col, 3), (Cell{' ', TextAttribute{15, 2, false}})) << "column " << col;
  }
  EXPECT_EQ(rowTextTrimmed(s, 4), "next");
}

TEST(Screen, GoToIgnoresPositionsOffTheScreen) {
  struct Case {
    const char* name;
    int column, row;
    int expectedColumn, expectedRow;
  };
  const std::vector<Case> cases = {
      {"column 0", 0, 5, 7, 9}, {"column 81", 81, 5, 7, 9}, {"row 0", 5, 0, 7, 9},
      {"row 26", 5, 26, 7, 9},  {"negative", -1, -1, 7, 9}, {"both corners valid", 80, 25, 80, 25},
      {"top left", 1, 1, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Screen s;
    // A valid start that differs from each target. Clamping column 81 would give 80,5 and taking
    // only the valid half would give 7,5; both differ from the expected 7,9.
    s.goTo(7, 9);
    s.goTo(c.column, c.row);
    EXPECT_EQ(s.cursorColumn(), c.expectedColumn);
    EXPECT_EQ(s.cursorRow(), c.expectedRow);
  }
}

TEST(Screen, RowTextKeepsCodePage437BytesAndLeadingBlanks) {
  Screen s;
  s.goTo(3, 2);
  s.putChar(0xDA);
  s.putChar(0xC4);
  s.putChar(' ');
  // The two leading blanks are cells never written; the blank put after the line characters is at
  // the end, so the trimmed text lacks it.
  std::string expected = "  \xDA\xC4";
  EXPECT_EQ(rowTextTrimmed(s, 2), expected);
  expected.resize(80, ' ');
  EXPECT_EQ(s.rowText(2), expected);
  // Reading off the screen throws, whereas goTo leaves the cursor alone.
  EXPECT_THROW(s.rowText(26), std::out_of_range);
  EXPECT_THROW(s.cell(81, 1), std::out_of_range);
}

}  // namespace
}  // namespace webtally
