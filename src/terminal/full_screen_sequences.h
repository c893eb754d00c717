#pragma once

#include <string_view>

namespace webtally {

// What a full-screen session sends around the frames of ScreenRenderer.
namespace full_screen_sequence {
// Alternate screen (the normal screen and its cursor are saved), no
// automatic wrap (so the bottom right cell never scrolls), default colours.
inline constexpr std::string_view enter = "\x1b[?1049h\x1b[?7l\x1b[0m\x1b[2J";
// Default colours, wrap on, the terminal's own cursor shape, cursor shown,
// normal screen back with its cursor.
inline constexpr std::string_view leave = "\x1b[0m\x1b[?7h\x1b[0 q\x1b[?25h\x1b[?1049l";
// Default colours and an empty screen, before a frame that draws it all
// (after a resize, which may have reflowed or dropped what was shown).
inline constexpr std::string_view clear = "\x1b[0m\x1b[2J";
// Default colours, an empty screen, no cursor, and the top left corner:
// where the notice of a terminal too small for the frames goes.
inline constexpr std::string_view notice = "\x1b[0m\x1b[2J\x1b[?25l\x1b[1;1H";
}  // namespace full_screen_sequence

}  // namespace webtally
