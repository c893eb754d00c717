#pragma once

// Reading a screen's rows as text in tests.

#include <string>

#include "terminal/screen.h"

namespace webtally {

// The characters of `row` (1..25) without their trailing blanks; throws
// std::out_of_range for a row outside the screen, as Screen::rowText does.
inline std::string rowTextTrimmed(const Screen& screen, int row) {
  std::string text = screen.rowText(row);
  const auto last = text.find_last_not_of(' ');
  text.erase(last == std::string::npos ? 0 : last + 1);
  return text;
}

}  // namespace webtally
