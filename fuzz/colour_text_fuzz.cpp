// Writes fuzzed text through the colour-code writer to the screen model and
// to a text console, and measures and pads it with stripColourCodes and
// padText.
//
// Input: byte 0 the line ends (signed), bytes 1-2 the pad width (signed,
// little-endian), byte 3 the pad side (signed), then the text.

#include <cstddef>
#include <cstdint>
#include <string>

#include "base/text_utils.h"
#include "colour/colour_writer.h"
#include "fuzz_check.h"
#include "support/text_console.h"
#include "terminal/screen.h"

namespace webtally::fuzz {
namespace {

bool attributeInRange(const TextAttribute& a) { return a.foreground < 16 && a.background < 8; }

bool hasMarker(const std::string& text) { return text.find_first_of("`|") != std::string::npos; }

}  // namespace
}  // namespace webtally::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace webtally;
  using namespace webtally::fuzz;
  if (size < 4) return 0;
  const int lineEnds = static_cast<std::int8_t>(data[0]);
  const int width = static_cast<std::int16_t>(data[1] | (data[2] << 8));
  const int side = static_cast<std::int8_t>(data[3]);
  const std::string text(reinterpret_cast<const char*>(data) + 4, size - 4);

  Screen screen;
  writeColoured(screen, text, lineEnds);
  check(screen.cursorColumn() >= 1 && screen.cursorColumn() <= Screen::kColumns, "cursor column on the screen");
  check(screen.cursorRow() >= 1 && screen.cursorRow() <= Screen::kRows, "cursor row on the screen");
  check(attributeInRange(screen.attribute()), "attribute in range after colour codes");

  TextConsole console;
  writeColoured(console, text, lineEnds);
  const std::size_t ends = lineEnds > 0 ? static_cast<std::size_t>(lineEnds) : 0;
  check(console.text.size() >= ends &&
            console.text.compare(console.text.size() - ends, ends, std::string(ends, '\n')) == 0,
        "the line ends come last");
  check(console.text.size() - ends <= text.size(), "colour codes never add characters");
  if (!hasMarker(text)) {
    check(console.text.compare(0, text.size(), text) == 0 && console.text.size() == text.size() + ends,
          "a text without colour codes is written as it stands");
    check(console.attribute() == TextAttribute{}, "a text without colour codes keeps the attribute");
  }

  // stripColourCodes takes every marker with the characters after it, so
  // nothing of a code is left to be stripped again.
  const std::string visible = stripColourCodes(text);
  check(visible.size() <= text.size(), "stripping never adds characters");
  check(!hasMarker(visible), "no marker is left after stripping");
  check(stripColourCodes(visible) == visible, "stripping twice changes nothing");

  const std::uint8_t column = centreColumn(text);
  if (visible.size() < 80) check(column == (80 - visible.size()) / 2, "a short text is centred");

  const std::string padded = padText(text, width, side);
  if (side != 0 && side != 1) {
    check(padded == text, "an unknown side leaves the text unchanged");
  } else {
    const std::size_t target = width > 0 && static_cast<std::size_t>(width) > visible.size()
                                   ? static_cast<std::size_t>(width)
                                   : visible.size();
    check(padded.size() == text.size() + (target - visible.size()), "padding adds the missing width");
    const std::size_t at = side == 0 ? 0 : padded.size() - text.size();
    check(padded.compare(at, text.size(), text) == 0, "padding keeps the text whole");
    check(padded.find_first_not_of(' ', side == 0 ? text.size() : 0) >= (side == 0 ? padded.size() : at),
          "padding adds spaces only");
  }
  return 0;
}
