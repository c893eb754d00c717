/*
 * Keeps a grid of cells, a cursor and a current attribute, and applies written bytes to them.
 * putChar handles four control bytes itself and passes the rest to writeCell, which putGlyph calls
 * directly. The wrap after column 80 and the line feed byte both go through lineFeed, which
 * scrolls on the bottom row. The cursor stays inside the grid after each operation, so writeCell
 * and clearToEndOfLine index by it without a check.
 */
#include "terminal/screen.h"

#include <algorithm>
#include <stdexcept>

namespace webtally {

Screen::Screen() { clear(); }

void Screen::putChar(std::uint8_t c) {
  switch (c) {
    case 13:
      column_ = 1;
      return;
    case 10:
      lineFeed();
      return;
    case 8:
      // Backspace only moves; erasing is done by the caller writing a blank.
      if (column_ > 1) --column_;
      return;
    case 7:
      ++bells_;
      return;
    default:
      break;
  }
  writeCell(c);
}

void Screen::putGlyph(std::uint8_t c) { writeCell(c); }

void Screen::writeCell(std::uint8_t c) {
  rows_[row_ - 1][column_ - 1] = Cell{c, attr_};
  if (column_ < kColumns) {
    ++column_;
  } else {
    // Like the PC console, the wrap happens at once after column 80 is
    // written, so a character in the bottom right corner scrolls the screen.
    column_ = 1;
    lineFeed();
  }
}

void Screen::lineEnd() {
  putChar(13);
  putChar(10);
}

void Screen::setForeground(std::uint8_t v) { applyForeground(attr_, v); }

void Screen::setBackground(std::uint8_t v) { applyBackground(attr_, v); }

TextAttribute Screen::attribute() const { return attr_; }

void Screen::clear() {
  for (Row& r : rows_) r.fill(blank());
  column_ = 1;
  row_ = 1;
}

void Screen::clearToEndOfLine() {
  Row& r = rows_[row_ - 1];
  // The cell under the cursor is included: at column 80 one cell is blanked, at column 1 the whole
  // row.
  std::fill(r.begin() + (column_ - 1), r.end(), blank());
}

void Screen::goTo(int column, int row) {
  if (column < 1 || column > kColumns || row < 1 || row > kRows) return;
  column_ = column;
  row_ = row;
}

int Screen::cursorColumn() const { return column_; }

int Screen::cursorRow() const { return row_; }

int Screen::bellCount() const { return bells_; }

const Cell& Screen::cell(int column, int row) const {
  if (column < 1 || column > kColumns || row < 1 || row > kRows) {
    throw std::out_of_range("Screen::cell: position outside the screen");
  }
  return rows_[row - 1][column - 1];
}

std::string Screen::rowText(int row) const {
  if (row < 1 || row > kRows) throw std::out_of_range("Screen::rowText: row outside the screen");
  std::string text;
  text.reserve(kColumns);
  for (const Cell& c : rows_[row - 1]) text += static_cast<char>(c.ch);
  return text;
}

void Screen::lineFeed() {
  if (row_ < kRows) {
    ++row_;
  } else {
    scrollUp();
  }
}

void Screen::scrollUp() {
  // Rows move front to back, so row 2 replaces row 1 before row 3 replaces row 2. The bottom row
  // still holds its old cells and needs the fill.
  std::move(rows_.begin() + 1, rows_.end(), rows_.begin());
  rows_.back().fill(blank());
}

Cell Screen::blank() const { return Cell{' ', attr_}; }

}  // namespace webtally
