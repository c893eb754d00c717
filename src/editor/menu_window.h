#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace webtally {

struct EditorContext;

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

// Clears the screen, draws the title box (none for an empty title) and
// empties the menu. The help row is set two rows below a full column whose
// first item stands on topRow + 1.
void openMenuWindow(EditorContext& ed, const std::string& title, int topRow, int valueOffset, int rowsPerColumn,
                    bool showHelpLine, bool padValues);

// Moves the item help texts (and the menu help line with them).
void setHelpRow(EditorContext& ed, int row);

// Appends an item; a 51st is ignored. A label whose second character is a
// blank gives its first character as the hotkey and the rest from the
// third character as the label; any other label is kept whole, without a
// hotkey.
void addMenuItem(EditorContext& ed, int labelColumn, int row, const std::string& label, int width,
                 const std::string& value, const std::string& helpText);

// Writes the item's value at the cursor, a cell per character as FieldText
// shows it (colour codes and control characters show as their glyphs),
// white on black and padded to the item's width where the menu pads values.
void writeItemValue(EditorContext& ed, const MenuItem& item);

// Draws every item with a label, its value, and the menu help line when
// asked for; puts the lightbar's position on item 1 without drawing it.
void drawMenu(EditorContext& ed);

// Puts the menu's help line (its keys: arrows, Enter or a hotkey, Esc), or
// the help line of a field being edited (Enter, Esc, and Ctrl+Y when
// `takesCtrlY`), in the place of the other; nothing when the menu shows no
// help line. The cursor is left at the line's end.
void showMenuHelpLine(EditorContext& ed);
void showFieldHelpLine(EditorContext& ed, bool takesCtrlY);

// Runs the lightbar until an item is chosen with Enter or its hotkey (the
// upper-cased hotkey is returned; 1 for an item without one) or the menu is
// left with Esc (27). The cursor is hidden while the menu waits and shown
// when it returns; the background is then black.
std::uint8_t runMenu(EditorContext& ed);

}  // namespace webtally
