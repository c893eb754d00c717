/*
 * Compares the exact escape text that sgrTransition returns, first for the 16 foregrounds one at a
 * time, then for a table of changes that mixes colours, blink and an unknown starting state.
 */
#include "terminal/sgr.h"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace webtally {
namespace {

TEST(SgrTransition, EachPcForegroundMapsToItsAnsiColour) {
  // PC order: black, blue, green, cyan, red, magenta, brown, light grey,
  // then the bright forms.
  const std::vector<std::string> expected = {"30", "34", "32", "36", "31", "35", "33", "37",
                                             "90", "94", "92", "96", "91", "95", "93", "97"};
  for (int c = 0; c < 16; ++c) {
    SCOPED_TRACE("foreground " + std::to_string(c));
    // The start must differ from the target, or the result would be empty: colour 0 is reached
    // from 1, the others from 0.
    const TextAttribute from{static_cast<std::uint8_t>(c == 0 ? 1 : 0), 0, false};
    const TextAttribute to{static_cast<std::uint8_t>(c), 0, false};
    EXPECT_EQ(sgrTransition(from, to), "\x1b[" + expected[c] + "m");
  }
}

TEST(SgrTransition, SendsOnlyTheChangedParts) {
  struct Case {
    const char* name;
    std::optional<TextAttribute> from;
    TextAttribute to;
    std::string expected;
  };
  // Where several parts change, the order is foreground, background, blink. For 7 on 0 to 15 on 4,
  // 15 gives 90 + 7 = 97 and background 4 gives 40 + 1 = 41, hence "97;41".
  const std::vector<Case> cases = {
      {"unknown terminal gets every part", std::nullopt, {7, 0, false}, "\x1b[37;40;25m"},
      {"unknown terminal, white blinking on red", std::nullopt, {15, 4, true}, "\x1b[97;41;5m"},
      {"no change", TextAttribute{12, 3, true}, {12, 3, true}, ""},
      {"foreground only", TextAttribute{7, 0, false}, {14, 0, false}, "\x1b[93m"},
      {"background only", TextAttribute{7, 0, false}, {7, 6, false}, "\x1b[43m"},
      {"background back to black", TextAttribute{15, 1, false}, {15, 0, false}, "\x1b[40m"},
      {"blink on", TextAttribute{12, 0, false}, {12, 0, true}, "\x1b[5m"},
      {"blink off", TextAttribute{12, 0, true}, {12, 0, false}, "\x1b[25m"},
      {"bright to normal of the same hue", TextAttribute{12, 0, false}, {4, 0, false}, "\x1b[31m"},
      {"foreground and background", TextAttribute{7, 0, false}, {15, 4, false}, "\x1b[97;41m"},
      {"all three", TextAttribute{7, 0, false}, {8, 7, true}, "\x1b[90;47;5m"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(sgrTransition(c.from, c.to), c.expected);
  }
}

}  // namespace
}  // namespace webtally
