#pragma once

#include "editor/menu_state.h"
#include "platform/keyboard.h"
#include "terminal/ansi_interpreter.h"
#include "terminal/screen.h"

namespace webtally {

// Everything the full-screen editor works on: the screen it draws on, the
// keyboard it reads, and its single records (the menu, the escape
// interpreter that field input moves the cursor through).
struct EditorContext {
  EditorContext(Screen& s, Keyboard& k) : screen(s), keyboard(k), ansi(s) {}

  Screen& screen;
  Keyboard& keyboard;
  AnsiInterpreter ansi;
  MenuWindow menu;
};

}  // namespace webtally
