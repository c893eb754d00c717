#pragma once

#include <array>
#include <optional>
#include <string>

#include "terminal/console.h"
#include "terminal/screen.h"

namespace webtally {

// Turns the in-memory screen into the bytes that make a UTF-8 terminal show
// it, so the terminal mirrors the model exactly: characters as UTF-8 from
// code page 437, colours as SGR, the cursor at the model's position and
// visible or hidden as the model says (an underline when visible).
//
// The first frame, and the first after invalidate(), draws every cell;
// later frames draw only the cells that changed since the previous frame.
// Each frame ends with the cursor placed and shown or hidden, and is meant
// to go to the terminal in one write.
//
// In colour mode the 16 foregrounds, 8 backgrounds and blink are sent as
// sgrTransition gives them. In monochrome mode (NO_COLOR) no colour is
// sent; a cell whose background is not black is drawn in reverse video.
//
// Only the model's rows 1 to `rows` are shown, so that a terminal of that
// many rows holds the whole frame; a cursor below them is shown on the
// last.
class ScreenRenderer {
 public:
  explicit ScreenRenderer(bool colour, int rows = Screen::kRows) : colour_(colour), rows_(rows) {}

  // The bytes of the next frame; "" when nothing changed.
  std::string render(const Screen& screen);
  // Forgets what the terminal shows (after a resize, or when another
  // program may have drawn on it): the next frame draws everything.
  void invalidate();

 private:
  using Frame = std::array<std::array<Cell, Screen::kColumns>, Screen::kRows>;

  // Whether the terminal already shows `wanted` where it shows `shown`.
  bool looksSame(const Cell& wanted, const Cell& shown) const;
  // Switches the terminal to draw in `attr` (or its monochrome form).
  void appendAttribute(std::string& out, const TextAttribute& attr);

  bool colour_;
  int rows_;
  bool valid_ = false;
  Frame shown_{};
  int shownColumn_ = 0;
  int shownRow_ = 0;
  bool shownCursorVisible_ = false;
  // The attribute the terminal draws in; nothing when unknown.
  std::optional<TextAttribute> terminalAttribute_;
  // Monochrome mode: whether the terminal draws in reverse video.
  bool terminalReverse_ = false;
  // Whether the underline shape has been set since the last invalidate().
  bool cursorShapeSent_ = false;
};

}  // namespace webtally
