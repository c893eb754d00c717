/*
 * Checks the message for a terminal that is too small, and the test of whether it is, against a
 * required 80x24. A table of shrinking terminals walks the wording down from a full sentence to a
 * cut-off size, and a second test probes the limit of each dimension.
 */
#include "terminal/size_notice.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace webtally {
namespace {

TEST(SizeNoticeTest, TheLongestWordingThatFitsOnOneLine) {
  struct Case {
    int columns;
    int rows;
    std::string notice;
  };
  const std::vector<Case> cases = {
      {79, 24, "the settings editor needs 80x24 and this terminal has 79x24: make it larger"},
      {60, 20, "the settings editor needs 80x24, this terminal has 60x20"},
      {40, 10, "needs 80x24, has 40x10"},
      {21, 5, "needs 80x24, has 21x5"},
      {12, 3, "needs 80x24"},
      {6, 2, "80x24"},
      {3, 1, "80x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.columns) + "x" + std::to_string(c.rows));
    const std::string notice = smallTerminalNotice(c.columns, c.rows, 80, 24);
    EXPECT_EQ(notice, c.notice);
    // Holds even at 3 columns, where "80x24" itself is cut to "80x".
    EXPECT_LE(notice.size(), static_cast<std::size_t>(c.columns));
  }
}

TEST(SizeNoticeTest, WhatHoldsTheScreen) {
  EXPECT_TRUE(holdsFullScreen(80, 24, 80, 24));
  EXPECT_TRUE(holdsFullScreen(132, 50, 80, 24));
  // 0x0 counts as holding the screen, though 79x24 does not.
  EXPECT_TRUE(holdsFullScreen(0, 0, 80, 24));
  EXPECT_FALSE(holdsFullScreen(79, 24, 80, 24));
  EXPECT_FALSE(holdsFullScreen(80, 23, 80, 24));
}

}  // namespace
}  // namespace webtally
