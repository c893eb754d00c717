#pragma once

// Shared by the editor's tests: a screen and a scripted keyboard wired into
// an editor context, and small readers of screen rows.

#include <string>
#include <vector>

#include "editor/editor_context.h"
#include "support/scripted_keyboard.h"
#include "terminal/scan_codes.h"
#include "terminal/screen.h"

namespace webtally::testing_support {

// PC colours as the editor uses them.
inline constexpr std::uint8_t kBlack = 0;
inline constexpr std::uint8_t kRed = 4;
inline constexpr std::uint8_t kLightGrey = 7;
inline constexpr std::uint8_t kDarkGrey = 8;
inline constexpr std::uint8_t kLightRed = 12;
inline constexpr std::uint8_t kWhite = 15;

// Script steps for play(): a character, or an extended key written as
// extendedKey(scan code), with the codes of terminal/scan_codes.h.
constexpr int extendedKey(std::uint8_t scan) { return 0x100 | scan; }

inline void play(ScriptedKeyboard& keys, const std::vector<int>& steps) {
  for (int step : steps) {
    if (step & 0x100) {
      keys.extended(static_cast<std::uint8_t>(step & 0xFF));
    } else {
      keys.code(static_cast<std::uint8_t>(step));
    }
  }
}

struct EditorFixture {
  Screen screen;
  ScriptedKeyboard keys;
  EditorContext ed{screen, keys};

  // Columns first..last of a row as text.
  std::string cells(int row, int first, int last) const {
    std::string text;
    for (int column = first; column <= last; ++column) text += static_cast<char>(screen.cell(column, row).ch);
    return text;
  }
  // Whether every cell from first to last of the row has this foreground and
  // background.
  bool coloured(int row, int first, int last, std::uint8_t foreground, std::uint8_t background) const {
    for (int column = first; column <= last; ++column) {
      const TextAttribute a = screen.cell(column, row).attr;
      if (a.foreground != foreground || a.background != background) return false;
    }
    return true;
  }
};

}  // namespace webtally::testing_support
