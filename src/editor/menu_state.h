#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace webtally {

// One entry of a menu.
struct MenuItem {
  static constexpr std::size_t kLabelCapacity = 78;
  static constexpr std::size_t kTextCapacity = 255;
  static constexpr std::uint8_t kNoHotkey = 1;

  std::string label;
  // The help shown while the item's value is edited.
  std::string helpText;
  // The item's letter, or kNoHotkey.
  std::uint8_t hotkey = kNoHotkey;
  // Display width of the value; 0 means the item has no value column.
  int width = 0;
  int labelColumn = 0;
  // Column of the ": " before the value.
  int valueColumn = 0;
  int row = 0;
  std::string value;
};

// The state of the one menu on screen, shared by the menu and the field
// input. Items are numbered from 1.
struct MenuWindow {
  static constexpr std::size_t kMaxItems = 50;

  std::vector<MenuItem> items;
  // The item under the lightbar.
  int current = 0;
  int valueOffset = 0;
  // Items 1..rowsPerColumn form the first column, the rest the second.
  int rowsPerColumn = 0;
  // Row of the item help; the menu help line is two rows lower.
  int helpRow = 0;
  bool showHelpLine = false;
  // Values are padded to their width when drawn, fields blanked to it.
  bool padValues = false;
  // Set while a number is being entered (the number entry stores the value).
  bool numberMode = false;

  int itemCount() const { return static_cast<int>(items.size()); }
  MenuItem& item(int number) { return items.at(static_cast<std::size_t>(number - 1)); }
  const MenuItem& item(int number) const { return items.at(static_cast<std::size_t>(number - 1)); }
};

}  // namespace webtally
