#pragma once

#include "terminal/screen.h"

namespace webtally {

// Shows the text cursor as an underline at the bottom of its cell.
inline void showCursor(Screen& screen) { screen.setCursorVisible(true); }

// Makes the text cursor invisible.
inline void hideCursor(Screen& screen) { screen.setCursorVisible(false); }

}  // namespace webtally
