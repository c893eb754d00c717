/*
 * Drives the menu with scripted keys and reads the outcome back from the screen's cells and the
 * menu state. The first tests feed codes to readKey alone; the others open a window and add items,
 * then draw and run the menu as they need. That order matters: opening empties the items, adding
 * leaves the current item on the newest, and drawing puts it back on item 1. runMenu returns at
 * each choice, so a script that goes on after a hotkey takes more than one run.
 */
#include "editor/menu_window.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "editor/key_reader.h"
#include "support/editor_fixture.h"
#include "support/screen_text.h"

namespace webtally {
namespace {

using namespace testing_support;

TEST(KeyReader, CodesBecomeKeys) {
  struct Case {
    const char* name;
    std::vector<int> steps;
    Key key;
  };
  // An extended key is a 0 and then its scan code. In the scan code 0 case the second 0 must be
  // used up as the scan code; taken as a new prefix, it would swallow the x.
  const std::vector<Case> cases = {
      {"plain letter", {'a'}, Key::typed('a')},
      {"enter", {13}, Key::typed(13)},
      {"up arrow", {extendedKey(scan_code::up)}, Key::special(SpecialKey::up)},
      {"down arrow", {extendedKey(scan_code::down)}, Key::special(SpecialKey::down)},
      {"left arrow", {extendedKey(scan_code::left)}, Key::special(SpecialKey::left)},
      {"right arrow", {extendedKey(scan_code::right)}, Key::special(SpecialKey::right)},
      {"home", {extendedKey(scan_code::home)}, Key::special(SpecialKey::home)},
      {"end", {extendedKey(scan_code::end)}, Key::special(SpecialKey::end)},
      {"delete", {extendedKey(scan_code::del)}, Key::special(SpecialKey::del)},
      {"DEL character counts as Delete", {127}, Key::special(SpecialKey::del)},
      {"scan code 0 is read past", {extendedKey(0), 'x'}, Key::typed('x')},
      {"Insert and F7 are passed over",
       {extendedKey(scan_code::insert), extendedKey(scan_code::f7), 'q'},
       Key::typed('q')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedKeyboard keys;
    play(keys, c.steps);
    const Key read = readKey(keys);
    EXPECT_TRUE(read == c.key);
    EXPECT_EQ(read.isSpecial(), c.key.isSpecial());
    EXPECT_EQ(read.character(), c.key.character());
    // A code left unread would come back as the start of the next key, so a scan code could then
    // pass for a typed character.
    EXPECT_TRUE(keys.finished());
  }
}

// The menu upper-cases the typed key and the hotkey alike before it compares them, so a change to
// anything beyond a to z could make two different keys match.
TEST(KeyReader, UpperCasingTouchesOnlyTheLettersAToZ) {
  struct Case {
    const char* name;
    Key key;
    Key expected;
  };
  const std::vector<Case> cases = {
      {"small letter", Key::typed('g'), Key::typed('G')},
      {"capital stays", Key::typed('G'), Key::typed('G')},
      {"digit stays", Key::typed('7'), Key::typed('7')},
      {"code page 437 letter stays", Key::typed(0x82), Key::typed(0x82)},
      {"enter stays", Key::typed(13), Key::typed(13)},
      {"special key stays", Key::special(SpecialKey::home), Key::special(SpecialKey::home)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(c.key.upperCased() == c.expected);
  }
}

class MenuWindowTest : public ::testing::Test, protected EditorFixture {
 protected:
  // Ten one-column items on rows 5..14 as the settings editor lays them out.
  void openTenItems() {
    // The value offset of 25 puts each value's ": " in column 1 + 25 = 26. It has to be set before
    // the items are added, as addMenuItem works out the column once and stores it.
    openMenuWindow(ed, "webtally config", 4, 25, 12, true, true);
    // Opening the window set the help row to 4 + 12 + 2 = 18. Moving it to 22 takes the menu help
    // line to row 24, two rows lower.
    setHelpRow(ed, 22);
    const char* labels[] = {"A first", "B second",  "C third",  "D fourth", "E fifth",
                            "F sixth", "G seventh", "H eighth", "I ninth",  "J tenth"};
    int row = 5;
    for (const char* label : labels) addMenuItem(ed, 1, row++, label, 8, "v", "help");
    drawMenu(ed);
  }

  // Twenty items in two columns of twelve rows.
  void openTwoColumns() {
    openMenuWindow(ed, "", 4, 20, 12, false, false);
    for (int n = 1; n <= 20; ++n) {
      const char key = static_cast<char>('A' + n - 1);
      // The remainder restarts the rows at the second column: item 12 stands in column 1 on row
      // 15, item 13 in column 41 on row 4. Width 0 leaves the items without a value.
      addMenuItem(ed, n <= 12 ? 1 : 41, 4 + (n - 1) % 12, std::string(1, key) + " item", 0, "", "");
    }
    drawMenu(ed);
  }

  // The row of the item under the lightbar, told by its red background.
  std::vector<int> highlightedRows() const {
    // Every red row is collected, not just the first, so a lightbar left behind on the old item
    // shows up as a second entry.
    std::vector<int> rows;
    for (int row = 1; row <= Screen::kRows; ++row) {
      for (int column = 1; column <= Screen::kColumns; ++column) {
        if (screen.cell(column, row).attr.background == kRed) {
          rows.push_back(row);
          break;
        }
      }
    }
    return rows;
  }
};

TEST_F(MenuWindowTest, TitleBoxItemsAndHelpLine) {
  openTenItems();
  const char dot = static_cast<char>(0xFA);
  const std::string rule(3, static_cast<char>(0xC4));
  // The corners stand in columns 11 and 70 and the short rule in 39 to 41; ten blanks on the right
  // fill the row to 80.
  EXPECT_EQ(screen.rowText(1), std::string(10, ' ') + "\xDA" + dot + std::string(25, ' ') + dot + rule + dot +
                                   std::string(26, ' ') + dot + "\xBF" + std::string(10, ' '));
  EXPECT_EQ(screen.rowText(3), std::string(10, ' ') + "\xC0" + dot + std::string(25, ' ') + dot + rule + dot +
                                   std::string(26, ' ') + dot + "\xD9" + std::string(10, ' '));
  EXPECT_EQ(cells(2, 11, 11), std::string(1, dot));
  EXPECT_EQ(cells(2, 70, 70), std::string(1, dot));
  EXPECT_EQ(cells(2, 32, 46), "webtally config");
  EXPECT_TRUE(coloured(1, 11, 70, kDarkGrey, kBlack));
  EXPECT_TRUE(coloured(2, 32, 46, kWhite, kBlack));

  EXPECT_EQ(rowTextTrimmed(screen, 5), "[A] first                : v");
  EXPECT_EQ(rowTextTrimmed(screen, 14), "[J] tenth                : v");
  EXPECT_TRUE(coloured(5, 1, 1, kDarkGrey, kBlack));  // "["
  EXPECT_TRUE(coloured(5, 2, 2, kWhite, kBlack));     // hotkey
  EXPECT_TRUE(coloured(5, 3, 3, kDarkGrey, kBlack));  // "]"
  EXPECT_TRUE(coloured(5, 5, 9, kLightRed, kBlack));  // label
  // Two cells for ": " and a width of 8 make columns 26 to 35; the one-character value is padded
  // with 7 blanks.
  EXPECT_TRUE(coloured(5, 26, 35, kWhite, kBlack));   // ": ", value and its padding
  EXPECT_EQ(rowTextTrimmed(screen, 24), " help: [arrow keys]=move lightbar [enter/hotkey]=select item [esc]=quit menu");
  // Adding the tenth item had left the current item at 10, so this holds only because drawMenu
  // resets it.
  EXPECT_EQ(ed.menu.current, 1);
  EXPECT_TRUE(highlightedRows().empty());  // drawing highlights nothing
}

TEST_F(MenuWindowTest, LightbarMovesAndChooses) {
  struct Case {
    const char* name;
    std::vector<int> steps;
    std::uint8_t result;
    int current;
  };
  // With ten items and twelve rows per column, Right from item 1 would need item 13, and Left
  // needs a current item above 12, so neither moves. Esc returns its own code 27 but leaves the
  // lightbar where Down had put it.
  const std::vector<Case> cases = {
      {"enter on the first item", {13}, 'A', 1},
      {"down twice", {extendedKey(scan_code::down), extendedKey(scan_code::down), 13}, 'C', 3},
      {"hotkey in lower case", {'g'}, 'G', 7},
      {"hotkey in upper case", {'G'}, 'G', 7},
      {"no wrap above the first item", {extendedKey(scan_code::up), 13}, 'A', 1},
      {"no wrap below the last item", {'j', extendedKey(scan_code::down), 13}, 'J', 10},
      {"one column: left and right do nothing",
       {extendedKey(scan_code::right), extendedKey(scan_code::left), 13},
       'A',
       1},
      {"esc keeps the current item", {extendedKey(scan_code::down), 27}, 27, 2},
      {"unknown letter does nothing", {'z', '1', 13}, 'A', 1},
      {"home end and delete are not hotkeys",
       {extendedKey(scan_code::home), extendedKey(scan_code::end), extendedKey(scan_code::del), 127, 13},
       'A',
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts with a new script, so that finished() below speaks for its own keys alone.
    keys = ScriptedKeyboard();
    openTenItems();
    play(keys, c.steps);
    std::uint8_t result = 0;
    // "no wrap below" runs the menu twice: once to jump, once to move.
    do {
      result = runMenu(ed);
    } while (result == 'J' && !keys.finished());
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(ed.menu.current, c.current);
    EXPECT_TRUE(keys.finished());
    // The items start on row 5, so item n stands on row 4 + n. The lightbar stays drawn after the
    // menu returns, though the background for later writing is black again.
    EXPECT_EQ(highlightedRows(), std::vector<int>{4 + c.current});
    EXPECT_EQ(screen.attribute().background, kBlack);
    EXPECT_TRUE(screen.cursorVisible());
  }
}

TEST_F(MenuWindowTest, HighlightAndNormalDrawing) {
  openTenItems();
  keys.extended(scan_code::down).code(13);
  std::vector<bool> cursorShownWhileWaiting;
  keys.onRead([&](std::size_t) { cursorShownWhileWaiting.push_back(screen.cursorVisible()); });
  EXPECT_EQ(runMenu(ed), 'B');
  // One entry per code read, Down and then Enter. The menu hides the cursor before each wait, not
  // just once at the start.
  EXPECT_EQ(cursorShownWhileWaiting, (std::vector<bool>{false, false}));
  // The lightbar covers bracket, blank and label, not the value.
  EXPECT_EQ(rowTextTrimmed(screen, 6), "[B] second               : v");
  EXPECT_TRUE(coloured(6, 1, 1, kDarkGrey, kRed));
  EXPECT_TRUE(coloured(6, 2, 2, kWhite, kRed));
  EXPECT_TRUE(coloured(6, 3, 4, kDarkGrey, kRed));
  EXPECT_TRUE(coloured(6, 5, 10, kWhite, kRed));
  EXPECT_TRUE(coloured(6, 26, 35, kWhite, kBlack));
  // Item A is back in its normal colours.
  EXPECT_TRUE(coloured(5, 1, 1, kDarkGrey, kBlack));
  EXPECT_TRUE(coloured(5, 3, 4, kDarkGrey, kBlack));
  EXPECT_TRUE(coloured(5, 5, 9, kLightRed, kBlack));
}

TEST_F(MenuWindowTest, TwoColumns) {
  struct Case {
    const char* name;
    std::vector<int> steps;
    int current;
  };
  // Right and Left jump by the twelve rows of a column, so 3 and 15 are neighbours. The letter o
  // is the hotkey of item 15 and ends a run by itself; the next run goes on from there because
  // runMenu keeps the current item.
  const std::vector<Case> cases = {
      {"right from item 3 goes to item 15",
       {extendedKey(scan_code::down), extendedKey(scan_code::down), extendedKey(scan_code::right), 13},
       15},
      {"right from item 9 finds no item 21", {'i', 13}, 9},
      {"left from item 15 goes back to 3", {'o', extendedKey(scan_code::left), 13}, 3},
      {"right in the second column does nothing", {'o', extendedKey(scan_code::right), 13}, 15},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    keys = ScriptedKeyboard();
    openTwoColumns();
    play(keys, c.steps);
    while (!keys.finished()) runMenu(ed);
    EXPECT_EQ(ed.menu.current, c.current);
  }
}

TEST_F(MenuWindowTest, ItemWithoutLabelIsSkipped) {
  openMenuWindow(ed, "", 4, 10, 12, false, false);
  addMenuItem(ed, 1, 5, "A one", 0, "", "");
  addMenuItem(ed, 1, 6, "B ", 0, "", "");  // hotkey B, empty label
  addMenuItem(ed, 1, 7, "C three", 0, "", "");
  // The second character is not a blank, so the whole text is the label and the item has no
  // hotkey.
  addMenuItem(ed, 1, 8, "no hotkey", 0, "", "");
  drawMenu(ed);
  EXPECT_EQ(rowTextTrimmed(screen, 6), "");
  EXPECT_EQ(rowTextTrimmed(screen, 8), "no hotkey");

  // Item 2 does carry the hotkey B, but the search passes over an item with an empty label, so the
  // menu goes on waiting and the lightbar stays on item 1.
  keys.code('b').extended(scan_code::down).code(13);
  EXPECT_EQ(runMenu(ed), 'C');  // "b" selected nothing, Down passed over item 2
  EXPECT_EQ(ed.menu.current, 3);

  // This run starts on item 3, where the last one ended. Enter on item 4 returns the value 1 that
  // stands for no hotkey, so a caller can't tell such items apart by the result and has to look at
  // the current item.
  keys.extended(scan_code::down).code(13);
  EXPECT_EQ(runMenu(ed), MenuItem::kNoHotkey);
}

TEST_F(MenuWindowTest, FiftyItemsAtMost) {
  // With 60 rows per column the column length is above the limit, so the count of 50 comes from
  // the item limit alone.
  openMenuWindow(ed, "", 4, 10, 60, false, false);
  for (int n = 0; n < 51; ++n) addMenuItem(ed, 1, 1, "x", 0, "", "");
  EXPECT_EQ(ed.menu.itemCount(), 50);
}

TEST_F(MenuWindowTest, LongValueIsDrawnWholeAndShortOnePadded) {
  // Six characters in a width of 4 leave no room to pad, and the value is not cut: with ": " it
  // covers columns 11 to 18. The next item's single character gets 3 blanks, in columns 14 to 16.
  openMenuWindow(ed, "", 4, 10, 12, false, true);
  addMenuItem(ed, 1, 5, "A long", 4, "123456", "");
  addMenuItem(ed, 1, 6, "B short", 4, "1", "");
  ed.screen.setBackground(3);  // padding must not take a colour left over
  drawMenu(ed);
  EXPECT_EQ(cells(5, 11, 18), ": 123456");
  EXPECT_EQ(cells(6, 11, 17), ": 1    ");
  EXPECT_TRUE(coloured(6, 14, 16, kWhite, kBlack));
}

TEST_F(MenuWindowTest, ValuesAreShownLiterally) {
  // A colour code in a value stays on screen in the value's colour, and a
  // backspace or carriage return is its glyph: the cursor never moves back.
  openMenuWindow(ed, "", 4, 10, 12, false, true);
  addMenuItem(ed, 1, 5, "D prefix", 10, "US|04RS", "");
  addMenuItem(ed, 1, 6, "E prefix", 10, "AB\bC\rD", "");
  drawMenu(ed);
  // All seven characters of the value take a cell, the bar and digits too, and 3 blanks fill the
  // width of 10. Were the code acted on, the value would be 3 cells shorter.
  EXPECT_EQ(cells(5, 11, 22), ": US|04RS   ");
  EXPECT_TRUE(coloured(5, 13, 19, kWhite, kBlack));
  // Six characters, the backspace and carriage return among them, take columns 13 to 18, followed
  // by 4 blanks.
  EXPECT_EQ(cells(6, 11, 22), std::string(": AB\bC\rD    "));
  EXPECT_TRUE(coloured(6, 13, 18, kWhite, kBlack));
}

}  // namespace
}  // namespace webtally
