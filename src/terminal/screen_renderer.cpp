#include "terminal/screen_renderer.h"

#include <algorithm>
#include <string_view>

#include "base/cp437.h"
#include "terminal/sgr.h"

namespace webtally {
namespace {

constexpr std::string_view kHideCursor = "\x1b[?25l";
constexpr std::string_view kShowCursor = "\x1b[?25h";
// DECSCUSR 3, a blinking underline: the shape of the PC text-mode cursor.
constexpr std::string_view kUnderlineCursor = "\x1b[3 q";
constexpr std::string_view kReverseOn = "\x1b[7m";
constexpr std::string_view kReverseOff = "\x1b[27m";

// A full frame of plain cells is about 2000 glyphs of one to three bytes
// plus a CUP per row; reserving that avoids regrowing the string.
constexpr std::size_t kFullFrameReserve = 8192;

void appendCursorPosition(std::string& out, int column, int row) {
  out += "\x1b[";
  out += std::to_string(row);
  out += ';';
  out += std::to_string(column);
  out += 'H';
}

void appendGlyph(std::string& out, std::uint8_t ch) {
  char32_t cp = cp437ToUnicode(ch);
  // The PC shows byte 0 as a blank; sent as NUL the terminal would ignore it
  // and leave whatever was there before.
  if (cp == 0) cp = U' ';
  appendUtf8(out, cp);
}

bool reversed(const TextAttribute& attr) { return attr.background != 0; }

}  // namespace

bool ScreenRenderer::looksSame(const Cell& wanted, const Cell& shown) const {
  if (wanted.ch != shown.ch) return false;
  if (colour_) return wanted.attr == shown.attr;
  // Without colour only the reverse video is visible, so a change of colour
  // that keeps it needs no redrawing.
  return reversed(wanted.attr) == reversed(shown.attr);
}

void ScreenRenderer::appendAttribute(std::string& out, const TextAttribute& attr) {
  if (colour_) {
    out += sgrTransition(terminalAttribute_, attr);
    terminalAttribute_ = attr;
    return;
  }
  const bool wanted = reversed(attr);
  if (wanted == terminalReverse_) return;
  out += wanted ? kReverseOn : kReverseOff;
  terminalReverse_ = wanted;
}

std::string ScreenRenderer::render(const Screen& screen) {
  const bool full = !valid_;
  std::string cells;
  if (full) {
    cells.reserve(kFullFrameReserve);
    // Another program may have left bold, underline or reverse on, which
    // sgrTransition never touches; after the reset the only unknowns are the
    // colours, and sgrTransition from nothing sends all of them.
    cells += kSgrReset;
    terminalAttribute_.reset();
    terminalReverse_ = false;
  }

  // Where the terminal's cursor stands while drawing; 0 while not yet placed.
  int column = 0;
  int row = 0;
  for (int r = 1; r <= rows_; ++r) {
    for (int c = 1; c <= Screen::kColumns; ++c) {
      const Cell& wanted = screen.cell(c, r);
      Cell& shown = shown_[r - 1][c - 1];
      if (!full && looksSame(wanted, shown)) continue;
      if (r != row || c != column) appendCursorPosition(cells, c, r);
      appendAttribute(cells, wanted.attr);
      appendGlyph(cells, wanted.ch);
      shown = wanted;
      row = r;
      // After column 80 the terminal waits to wrap (or, without autowrap,
      // stays on column 80). Column 81 is never a target, so the next cell
      // is always positioned explicitly and neither behaviour matters; the
      // cursor is placed explicitly at the end of the frame as well.
      column = c + 1;
    }
  }

  const bool visible = screen.cursorVisible();
  const bool drawing = !cells.empty();
  const int cursorRow = std::min(screen.cursorRow(), rows_);
  const bool moved = screen.cursorColumn() != shownColumn_ || cursorRow != shownRow_;
  if (!full && !drawing && !moved && visible == shownCursorVisible_) return {};

  std::string out;
  out.reserve(cells.size() + 32);
  // A cursor jumping over the screen while cells are drawn would flicker.
  if (drawing) out += kHideCursor;
  out += cells;
  if (drawing || moved) appendCursorPosition(out, screen.cursorColumn(), cursorRow);
  if (visible && (drawing || !shownCursorVisible_)) {
    if (!cursorShapeSent_) {
      out += kUnderlineCursor;
      cursorShapeSent_ = true;
    }
    out += kShowCursor;
  } else if (!visible && !drawing && shownCursorVisible_) {
    out += kHideCursor;
  }

  valid_ = true;
  shownColumn_ = screen.cursorColumn();
  shownRow_ = cursorRow;
  shownCursorVisible_ = visible;
  return out;
}

void ScreenRenderer::invalidate() {
  valid_ = false;
  terminalAttribute_.reset();
  cursorShapeSent_ = false;
}

}  // namespace webtally
