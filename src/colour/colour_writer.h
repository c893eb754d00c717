#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/console_text.h"
#include "base/text_utils.h"
#include "terminal/console.h"

namespace webtally {

// Inline colour codes of console texts:
//  - a pipe code, "|" and two characters: "|00".."|15" set the foreground
//    (and clear blink), "|B0".."|B7" set the background, "|30" is blinking
//    white, "|U1".."|U5" are the fixed accent colours (light red, white,
//    red, dark grey, white on red);
//  - a tick code, "`" and one character: "`1".."`9" colours 1..9, "`0"
//    light green, "`!" "`@" "`#" "`$" "`%" colours 11..15, "`^" blinking
//    light red, "`&" blinking white.
// Letters after a marker may be of either case ("|b4", "|u1").

// Writes `text` to `console`: every recognised colour code is applied to the
// console's attribute and shows nothing; every other character, including
// the marker of an unrecognised or cut-off code, is written with putChar.
// Then writes `lineEnds` line ends (none when 0 or negative) and flushes.
// The attribute set by the last code stays in force afterwards.
void writeColoured(Console& console, const std::string& text, int lineEnds);

// The same for a message in pieces: coloured pieces as above, literal ones
// with putGlyph, every character as its glyph and no code applied. A code
// never spans two pieces. One flush at the end, as for a single text.
void writeColoured(Console& console, const ConsoleText& message, int lineEnds);

// Applies `candidate` when it is exactly one colour code ("|" and two
// characters, or "`" and one) and returns true; otherwise returns false and
// leaves the console untouched.
bool applyColourCode(Console& console, std::string_view candidate);

// Writes `count` line ends; none when `count` is 0 or negative.
void writeLineEnds(Console& console, int count);

}  // namespace webtally
