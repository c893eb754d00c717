#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "terminal/console.h"

namespace webtally {

// One character position of the text screen.
struct Cell {
  std::uint8_t ch = ' ';
  TextAttribute attr;

  friend bool operator==(const Cell&, const Cell&) = default;
};

// An in-memory PC text screen of 80 columns by 25 rows. Columns and rows
// count from 1; the cursor starts at (1, 1) and every cell starts as a blank
// in light grey on black.
//
// Writing a character puts it at the cursor in the current attribute and
// moves right; a character written in column 80 wraps the cursor to column 1
// of the next row. Moving below the bottom row scrolls the screen up one
// line, and the new bottom line is blank in the current attribute.
// Carriage return (13) goes to column 1, line feed (10) goes down one row
// keeping the column, backspace (8) goes left one column without erasing
// (not past column 1), and bell (7) writes nothing but is counted.
class Screen : public Console {
 public:
  static constexpr int kColumns = 80;
  static constexpr int kRows = 25;

  Screen();

  void putChar(std::uint8_t c) override;
  // Puts `c` in the cell at the cursor whatever it is, as any other
  // character; the cell shows its glyph.
  void putGlyph(std::uint8_t c) override;
  // Carriage return followed by line feed.
  void lineEnd() override;
  void setForeground(std::uint8_t v) override;
  void setBackground(std::uint8_t v) override;
  TextAttribute attribute() const override;

  // Fills the screen with blanks in the current attribute; cursor to (1, 1).
  void clear();
  // Blanks in the current attribute from the cursor to column 80; the
  // cursor stays.
  void clearToEndOfLine();
  // Moves the cursor; a position outside 1..80 / 1..25 is ignored.
  void goTo(int column, int row);

  int cursorColumn() const;
  int cursorRow() const;
  // The number of bells written so far.
  int bellCount() const;

  // Whether the cursor is shown (as an underline). It starts shown.
  bool cursorVisible() const { return cursorVisible_; }
  void setCursorVisible(bool visible) { cursorVisible_ = visible; }

  // The cell at (column, row); throws std::out_of_range outside the screen.
  const Cell& cell(int column, int row) const;
  // The 80 characters of a row as code page 437 bytes; throws
  // std::out_of_range for a row outside 1..25.
  std::string rowText(int row) const;

 private:
  using Row = std::array<Cell, kColumns>;

  void writeCell(std::uint8_t c);
  void lineFeed();
  void scrollUp();
  Cell blank() const;

  std::array<Row, kRows> rows_;
  TextAttribute attr_;
  int column_ = 1;
  int row_ = 1;
  int bells_ = 0;
  bool cursorVisible_ = true;
};

}  // namespace webtally
