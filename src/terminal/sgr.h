#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "terminal/console.h"

namespace webtally {

// Puts the terminal back into its default colours.
inline constexpr std::string_view kSgrReset = "\x1b[0m";

// The ANSI "select graphic rendition" sequence that changes a terminal
// showing `from` to show `to`. Only the parts that differ are sent; with no
// `from` (terminal state unknown) foreground, background and blink are all
// sent. Returns "" when nothing changes.
//
// PC colour c maps to the ANSI index {0,4,2,6,1,5,3,7}[c mod 8]: foregrounds
// 0..7 as 30 + index, 8..15 as the bright 90 + index; backgrounds as
// 40 + index; blink as 5 and its end as 25.
std::string sgrTransition(const std::optional<TextAttribute>& from, const TextAttribute& to);

}  // namespace webtally
