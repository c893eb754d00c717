#include "editor/menu_window.h"

#include "base/text_utils.h"
#include "colour/colour_writer.h"
#include "editor/editor_context.h"
#include "editor/field_text.h"
#include "editor/key_reader.h"
#include "terminal/cursor_shape.h"

namespace webtally {
namespace {

const std::string kMenuHelpLine =
    "|15help|07: |08[|15arrow keys|08]|07=|15move lightbar |08[|15enter|07/|15hotkey|08]|07=|15select item "
    "|08[|15esc|08]|07=|15quit menu";

// While a field is edited its keys are the ones that count; only a field
// that takes every key takes Ctrl+Y.
const std::string kFieldHelpLine = "|15help|07: |08[|15enter|08]|07=|15keep |08[|15esc|08]|07=|15give back";
const std::string kEmptyKeyHelp = " |08[|15ctrl+y|08]|07=|15empty the field";

// Writes a help line centred on the menu's help line row, over whatever
// help line stood there, in the colours of the menu.
void drawHelpLine(EditorContext& ed, const std::string& line) {
  if (!ed.menu.showHelpLine) return;
  ed.screen.goTo(1, ed.menu.helpRow + 2);
  ed.screen.setBackground(0);
  ed.screen.clearToEndOfLine();
  ed.screen.goTo(centreColumn(line), ed.menu.helpRow + 2);
  writeColoured(ed.screen, line, 0);
}

std::string cut(const std::string& text, std::size_t capacity) { return text.substr(0, capacity); }

// One edge of the title box: a corner at each end with a dot beside it, and
// a short rule between two dots in the middle.
std::string boxEdge(char left, char right) {
  // After the 10 blanks, corners, dots, gaps and rule take 1 + 1 + 25 + 1 + 3 + 1 + 26 + 1 + 1 =
  // 60 cells, so the box spans columns 11 to 70.
  const char dot = static_cast<char>(0xFA);
  return "|08" + std::string(10, ' ') + left + dot + std::string(25, ' ') + dot +
         std::string(3, static_cast<char>(0xC4)) + dot + std::string(26, ' ') + dot + right;
}

// The three box lines are written from wherever the cursor is, so this has to follow a screen
// clear for the title to meet the box's middle row.
void drawTitleBox(EditorContext& ed, const std::string& title) {
  if (title.empty()) return;
  const char dot = static_cast<char>(0xFA);
  writeColoured(ed.screen, boxEdge(static_cast<char>(0xDA), static_cast<char>(0xBF)), 1);
  writeColoured(ed.screen, "|08" + std::string(10, ' ') + dot + std::string(58, ' ') + dot, 1);
  writeColoured(ed.screen, boxEdge(static_cast<char>(0xC0), static_cast<char>(0xD9)), 1);
  ed.screen.goTo(centreColumn(title), 2);
  writeColoured(ed.screen, "|U2" + title, 0);
}

// `number` must be 1 to itemCount, since item() throws outside it; the callers check the range
// first.
bool hasLabel(const EditorContext& ed, int number) { return !ed.menu.item(number).label.empty(); }

// Draws an item's hotkey bracket and label in its normal colours or under
// the lightbar; the value is left as it is.
void drawItem(EditorContext& ed, int number, bool highlighted) {
  const MenuItem& item = ed.menu.item(number);
  ed.screen.goTo(item.labelColumn, item.row);
  if (item.hotkey != MenuItem::kNoHotkey) {
    // The first code sets the background and the bracket's codes change only the foreground, so
    // the lightbar runs unbroken from the bracket to the end of the label.
    writeColoured(ed.screen,
                  std::string(highlighted ? "|U5" : "|B0") + "|U4[|U2" + static_cast<char>(item.hotkey) + "|U4] " +
                      (highlighted ? "|U5" : "|U1") + item.label,
                  0);
  } else {
    writeColoured(ed.screen, (highlighted ? "|B7|U2" : "|B0|U1") + item.label, 0);
  }
}

// Moves the lightbar from the current item to `number`.
void moveLightbar(EditorContext& ed, int number) {
  // The old item is redrawn while current still names it; after the assignment its number would be
  // lost and its highlight would stay.
  drawItem(ed, ed.menu.current, false);
  ed.menu.current = number;
  drawItem(ed, number, true);
}

}  // namespace

void openMenuWindow(EditorContext& ed, const std::string& title, int topRow, int valueOffset, int rowsPerColumn,
                    bool showHelpLine, bool padValues) {
  ed.screen.clear();
  drawTitleBox(ed, title);
  ed.menu.items.clear();
  ed.menu.current = 0;
  ed.menu.valueOffset = valueOffset;
  ed.menu.rowsPerColumn = rowsPerColumn;
  ed.menu.showHelpLine = showHelpLine;
  ed.menu.padValues = padValues;
  ed.menu.helpRow = topRow + rowsPerColumn + 2;
}

// Call it after openMenuWindow, which overwrites the row, and before drawMenu, which places the
// menu help line by it.
void setHelpRow(EditorContext& ed, int row) { ed.menu.helpRow = row; }

void addMenuItem(EditorContext& ed, int labelColumn, int row, const std::string& label, int width,
                 const std::string& value, const std::string& helpText) {
  MenuWindow& menu = ed.menu;
  if (menu.items.size() >= MenuWindow::kMaxItems) return;
  MenuItem item;
  // The cut comes before the split, so the 78 characters include hotkey and blank, leaving such a
  // label at most 76.
  const std::string stored = cut(label, MenuItem::kLabelCapacity);
  if (stored.size() >= 2 && stored[1] == ' ') {
    item.hotkey = static_cast<std::uint8_t>(stored[0]);
    item.label = stored.substr(2);
  } else {
    item.label = stored;
  }
  item.helpText = cut(helpText, MenuItem::kTextCapacity);
  item.value = cut(value, MenuItem::kTextCapacity);
  item.width = width;
  item.labelColumn = labelColumn;
  item.row = row;
  item.valueColumn = labelColumn + menu.valueOffset;
  menu.items.push_back(item);
  // The position follows the newest item until drawMenu sets it back to 1.
  menu.current = menu.itemCount();
}

void writeItemValue(EditorContext& ed, const MenuItem& item) {
  // A value is the sysop's text, shown as the open field shows it (a cell
  // per character of its FieldText): a colour code in it stays on screen
  // and a control character is its glyph, never an action.
  const std::string glyphs = FieldText::of(item.value).glyphs();
  ConsoleText shown("|B0|U2");
  shown.literal(glyphs);
  const int room = item.width - static_cast<int>(glyphs.size());
  if (ed.menu.padValues && room > 0) shown.coloured(std::string(static_cast<std::size_t>(room), ' '));
  writeColoured(ed.screen, shown, 0);
}

void drawMenu(EditorContext& ed) {
  MenuWindow& menu = ed.menu;
  menu.current = 1;
  for (const MenuItem& item : menu.items) {
    if (item.label.empty()) continue;
    ed.screen.goTo(item.labelColumn, item.row);
    if (item.hotkey != MenuItem::kNoHotkey) {
      writeColoured(ed.screen, "|U4[|U2" + std::string(1, static_cast<char>(item.hotkey)) + "|U4]|U1 ", 0);
    }
    writeColoured(ed.screen, item.label, 0);
    if (item.width > 0) {
      ed.screen.goTo(item.valueColumn, item.row);
      writeColoured(ed.screen, "|U2: ", 0);
      writeItemValue(ed, item);
    }
  }
  drawHelpLine(ed, kMenuHelpLine);
}

void showMenuHelpLine(EditorContext& ed) { drawHelpLine(ed, kMenuHelpLine); }

void showFieldHelpLine(EditorContext& ed, bool takesCtrlY) {
  drawHelpLine(ed, takesCtrlY ? kFieldHelpLine + kEmptyKeyHelp : kFieldHelpLine);
}

std::uint8_t runMenu(EditorContext& ed) {
  MenuWindow& menu = ed.menu;
  if (menu.current < 1 || menu.current > menu.itemCount()) return key::esc;  // nothing to choose from
  drawItem(ed, menu.current, true);
  std::uint8_t result = 0;
  bool chosen = false;
  while (!chosen) {
    hideCursor(ed.screen);
    const Key k = readKey(ed.keyboard);
    if (k.is(SpecialKey::up)) {
      if (menu.current > 1) {
        int next = menu.current - 1;
        while (next > 1 && !hasLabel(ed, next)) --next;
        moveLightbar(ed, next);
      }
    } else if (k.is(SpecialKey::down)) {
      if (menu.current < menu.itemCount()) {
        int next = menu.current + 1;
        while (next < menu.itemCount() && !hasLabel(ed, next)) ++next;
        moveLightbar(ed, next);
      }
    } else if (k.is(SpecialKey::right)) {
      // With 12 rows, item 3 leads to 15; from 9 of 20 items, 21 does not exist. The count is
      // tested before hasLabel, which would throw for a missing number.
      const int next = menu.current + menu.rowsPerColumn;
      if (menu.current <= menu.rowsPerColumn && next <= menu.itemCount() && hasLabel(ed, next)) moveLightbar(ed, next);
    } else if (k.is(SpecialKey::left)) {
      const int next = menu.current - menu.rowsPerColumn;
      if (menu.rowsPerColumn < menu.current && menu.current <= 2 * menu.rowsPerColumn && hasLabel(ed, next)) {
        moveLightbar(ed, next);
      }
    } else if (k.isSpecial()) {
      // Home, End and Delete mean nothing in a menu.
    } else if (k.is(key::esc)) {
      ed.screen.setBackground(0);
      result = key::esc;
      chosen = true;
    } else if (k.is(key::enter)) {
      ed.screen.setBackground(0);
      result = upperCaseKey(menu.item(menu.current).hotkey);
      chosen = true;
    } else {
      const std::uint8_t wanted = upperCaseKey(k.character());
      // The search does not stop at a match, so of several labelled items with one hotkey the last
      // is left current.
      for (int number = 1; number <= menu.itemCount(); ++number) {
        if (upperCaseKey(menu.item(number).hotkey) != wanted || !hasLabel(ed, number)) continue;
        moveLightbar(ed, number);
        ed.screen.setBackground(0);
        result = wanted;
        chosen = true;
      }
    }
  }
  showCursor(ed.screen);
  return result;
}

}  // namespace webtally
