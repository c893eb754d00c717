// Feeds fuzzed bytes one at a time to the ANSI interpreter on the screen
// model. The screen keeps its cursor on the 80 by 25 area whatever it is
// asked to do, and every attribute in range; an input without ESC must
// come out as the plain screen would show it.

#include <cstddef>
#include <cstdint>

#include "fuzz_check.h"
#include "terminal/ansi_interpreter.h"
#include "terminal/screen.h"

namespace webtally::fuzz {
namespace {

constexpr std::uint8_t kTab = 9;
constexpr std::uint8_t kFormFeed = 12;
constexpr std::uint8_t kEscape = 27;

void checkCursor(const Screen& screen) {
  check(screen.cursorColumn() >= 1 && screen.cursorColumn() <= Screen::kColumns, "cursor column on the screen");
  check(screen.cursorRow() >= 1 && screen.cursorRow() <= Screen::kRows, "cursor row on the screen");
}

// What the interpreter promises for text outside sequences: form feed
// clears, tab writes spaces up to the next column that is a multiple of 8,
// everything else goes to the screen as it is.
void plainWrite(Screen& screen, std::uint8_t c) {
  if (c == kFormFeed) {
    screen.clear();
  } else if (c == kTab) {
    do {
      screen.putChar(' ');
    } while (screen.cursorColumn() % 8 != 0);
  } else {
    screen.putChar(c);
  }
}

bool sameScreens(const Screen& a, const Screen& b) {
  if (a.cursorColumn() != b.cursorColumn() || a.cursorRow() != b.cursorRow()) return false;
  if (!(a.attribute() == b.attribute()) || a.bellCount() != b.bellCount()) return false;
  for (int row = 1; row <= Screen::kRows; ++row) {
    for (int column = 1; column <= Screen::kColumns; ++column) {
      if (!(a.cell(column, row) == b.cell(column, row))) return false;
    }
  }
  return true;
}

}  // namespace
}  // namespace webtally::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace webtally;
  using namespace webtally::fuzz;
  Screen screen;
  AnsiInterpreter ansi(screen);
  Screen plain;
  bool sawEscape = false;
  for (std::size_t i = 0; i < size; ++i) {
    ansi.putChar(data[i]);
    checkCursor(screen);
    sawEscape = sawEscape || data[i] == kEscape;
    if (!sawEscape) plainWrite(plain, data[i]);
  }
  for (int row = 1; row <= Screen::kRows; ++row) {
    for (int column = 1; column <= Screen::kColumns; ++column) {
      const TextAttribute a = screen.cell(column, row).attr;
      check(a.foreground < 16 && a.background < 8, "every cell's attribute in range");
    }
  }
  if (!sawEscape) check(sameScreens(screen, plain), "text without ESC shows as on the plain screen");
  return 0;
}
