/*
 * Plays scripted keys into the field editor, the key filter, number entry and the Yes/No question,
 * then compares the outcome with what a user should get. The keys are queued in `keys` before the
 * call, because the functions under test go on reading until a closing or allowed key arrives.
 * Results are judged by the returned value, by the text stored in menu item 1, and by the
 * characters and colours read back from `screen`. Hooks set with onRead look at the screen while a
 * call is still waiting for a key, to catch states that are gone once it returns.
 */
#include "editor/field_input.h"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "colour/colour_writer.h"
#include "editor/menu_window.h"
#include "support/editor_fixture.h"
#include "support/screen_text.h"

namespace webtally {
namespace {

using namespace testing_support;

constexpr int kRow = 8;
// editField puts the cursor at valueColumn + 2, so this is the column of the value's first
// character and must follow the offset that openField passes.
constexpr int kFieldColumn = 28;  // label column 1 + value offset 25 + ": "
const std::string kHelp = "prefix for the templates";

constexpr int kEnter = 13, kEsc = 27, kBackspace = 8, kCtrlY = 25;

// Fixture for tests that edit a single menu item. The test of readAllowedKey uses it without
// opening a field, since that function touches only the keyboard.
class FieldInputTest : public ::testing::Test, protected EditorFixture {
 protected:
  // One item with a value of `width` on row 8, under the lightbar.
  void openField(const std::string& value, int width) {
    openMenuWindow(ed, "", 4, 25, 12, true, true);
    // Row 22 holds the item's help text and editNumber's notices. The line that names the keys is
    // read from row 24, so the two can be checked apart.
    setHelpRow(ed, 22);
    addMenuItem(ed, 1, kRow, "D prefix", width, value, kHelp);
    drawMenu(ed);
  }

  // The field's cells as shown, trailing blanks included. Both columns are inclusive: width 8
  // reads columns 28 to 35.
  std::string field(int width) const { return cells(kRow, kFieldColumn, kFieldColumn + width - 1); }
};

// Turns text into key steps and appends the closing keys, so typed("") is Enter alone. It is used
// with ASCII text only: where char is signed, a byte above 127 would become a negative step, so
// codes such as 130 are listed as numbers.
std::vector<int> typed(const std::string& text, std::vector<int> after = {kEnter}) {
  std::vector<int> steps(text.begin(), text.end());
  steps.insert(steps.end(), after.begin(), after.end());
  return steps;
}

TEST_F(FieldInputTest, EditingKeys) {
  // Special keys go through extendedKey so that they can stand in one list of ints with plain
  // character codes.
  const int left = extendedKey(scan_code::left), right = extendedKey(scan_code::right),
            home = extendedKey(scan_code::home), end = extendedKey(scan_code::end), del = extendedKey(scan_code::del),
            up = extendedKey(scan_code::up), down = extendedKey(scan_code::down);
  struct Case {
    const char* name;
    std::string value;
    int width;
    FieldKind kind;
    // Matters for text fields only. The number and file name kinds read through readAllowedKey,
    // which upper-cases by itself, so the file name case passes false and still expects capitals.
    bool upperCaseKeys;
    std::vector<int> steps;
    std::string result;
  };
  // The cursor starts after the last character. With "ABC" it is at position 4; Left makes it 3,
  // and Backspace then removes character 2, leaving "AC". With eight letters in a field of eight,
  // Left goes from 9 to 8, where Delete removes the "H". Values longer than the field are cut in
  // the working copy only, which is why Esc still returns all ten letters while Enter returns
  // eight.
  const std::vector<Case> cases = {
      {"letters become capitals, colon and backslash stay", "", 8, FieldKind::text, true, typed("c:\\rg"), "C:\\RG"},
      {"without capitals letters stay as typed", "", 8, FieldKind::text, false, typed("aB"), "aB"},
      {"esc gives back the value from before", "OLD", 8, FieldKind::text, true, {kBackspace, 'x', kEsc}, "OLD"},
      {"a full field refuses more", "ABCDEFGH", 8, FieldKind::text, true, typed("Z"), "ABCDEFGH"},
      {"left then delete removes the last character",
       "ABCDEFGH",
       8,
       FieldKind::text,
       true,
       {left, del, kEnter},
       "ABCDEFG"},
      {"home puts a letter first, end goes after the last",
       "AB",
       8,
       FieldKind::text,
       true,
       {home, 'c', end, 'd', kEnter},
       "CABD"},
      {"backspace at the start and delete at the end do nothing",
       "AB",
       8,
       FieldKind::text,
       true,
       {home, kBackspace, end, del, kEnter},
       "AB"},
      {"backspace in the middle", "ABC", 8, FieldKind::text, true, {left, kBackspace, kEnter}, "AC"},
      {"typing in the middle inserts", "AC", 8, FieldKind::text, true, {left, 'b', kEnter}, "ABC"},
      {"right stops after the last character",
       "AB",
       8,
       FieldKind::text,
       true,
       {home, right, right, right, 'x', kEnter},
       "ABX"},
      {"up and down do nothing", "A", 8, FieldKind::text, true, {up, down, kEnter}, "A"},
      {"tab and 255 are not typed", "", 8, FieldKind::text, true, {9, 255, kEnter}, ""},
      {"high code page 437 letters beside code page 437 are typed as they are",
       "\x81",
       8,
       FieldKind::text,
       true,
       {130, kEnter},
       "\x81\x82"},
      {"ctrl+y empties the field", "ABC", 8, FieldKind::text, true, {left, kCtrlY, 'x', kEnter}, "X"},
      {"ctrl+y means nothing in a number field", "12", 8, FieldKind::number, true, {kCtrlY, kEnter}, "12"},
      {"a number field takes digits only", "", 8, FieldKind::number, false, typed("4a-2"), "42"},
      {"a file name field takes its class in capitals", "", 12, FieldKind::fileName, false, typed("a-b.c:\\~_ z"),
       "A-B.C~_Z"},
      {"a long value is cut to the width when kept", "ABCDEFGHIJ", 8, FieldKind::text, true, {kEnter}, "ABCDEFGH"},
      {"a long value stays whole on esc", "ABCDEFGHIJ", 8, FieldKind::text, true, {kEsc}, "ABCDEFGHIJ"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh script, so that keys left unread by a failed case cannot run into the next one.
    keys = ScriptedKeyboard();
    openField(c.value, c.width);
    play(keys, c.steps);
    EXPECT_EQ(editField(ed, c.upperCaseKeys, c.kind), c.result);
    // All steps must have been read. An edit that ended too early could return the right text and
    // still leave keys behind.
    EXPECT_TRUE(keys.finished());
    // Outside number mode editField stores the result in the item itself, so the return value and
    // the item must agree, after Esc too.
    EXPECT_EQ(ed.menu.item(1).value, c.result);
    // The field rests in white on black, padded to its width (a longer
    // value shows whole), and the help row is empty again.
    const int shown = std::max<int>(c.width, static_cast<int>(c.result.size()));
    // Esc on the ten-letter value in a field of eight gives shown = 10, so columns 28 to 37 are
    // compared. For shorter results the padding proves that no typed remains are left in the
    // field.
    std::string expected = c.result;
    expected.resize(static_cast<std::size_t>(shown), ' ');
    EXPECT_EQ(field(shown), expected);
    EXPECT_TRUE(coloured(kRow, kFieldColumn, kFieldColumn + shown - 1, kWhite, kBlack));
    EXPECT_EQ(rowTextTrimmed(screen, 22), "");
  }
}

TEST_F(FieldInputTest, AllowedKeysOfEachClass) {
  // A refused key is followed by Enter, which every class allows: the key is
  // passed over and Enter comes back.
  const Key enter = Key::typed(kEnter);
  struct Case {
    const char* name;
    KeyClass allowed;
    std::vector<int> steps;
    // The key as it comes back, already upper-cased: 'q' in the steps is compared as 'Q'.
    Key key;
  };
  const std::vector<Case> cases = {
      {"digits take a digit", KeyClass::digits, {'7'}, Key::typed('7')},
      {"digits refuse a letter", KeyClass::digits, {'a', kEnter}, enter},
      {"digits refuse a minus", KeyClass::digits, {'-', kEnter}, enter},
      {"a file name takes a small letter as a capital", KeyClass::fileName, {'q'}, Key::typed('Q')},
      {"a file name takes a tilde", KeyClass::fileName, {'~'}, Key::typed('~')},
      {"a file name refuses a dot", KeyClass::fileName, {'.', kEnter}, enter},
      {"a file name refuses a blank", KeyClass::fileName, {' ', kEnter}, enter},
      {"a file name refuses a colon", KeyClass::fileName, {':', kEnter}, enter},
      {"a name with extension takes a dot", KeyClass::fileNameWithExt, {'.'}, Key::typed('.')},
      {"a name with extension refuses a wildcard", KeyClass::fileNameWithExt, {'?', kEnter}, enter},
      {"a file pattern takes a question mark", KeyClass::filePattern, {'?'}, Key::typed('?')},
      {"a file pattern takes a star", KeyClass::filePattern, {'*'}, Key::typed('*')},
      {"a file pattern refuses a backslash", KeyClass::filePattern, {'\\', kEnter}, enter},
      {"Esc is always allowed", KeyClass::digits, {kEsc}, Key::typed(kEsc)},
      {"Backspace is always allowed", KeyClass::fileName, {kBackspace}, Key::typed(kBackspace)},
      {"Ctrl+Y is not", KeyClass::filePattern, {kCtrlY, kEnter}, enter},
      {"special keys are always allowed",
       KeyClass::digits,
       {extendedKey(scan_code::home)},
       Key::special(SpecialKey::home)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    keys = ScriptedKeyboard();
    play(keys, c.steps);
    EXPECT_TRUE(readAllowedKey(ed, c.allowed) == c.key);
    // Shows that a refused key was consumed and not returned. Had 'a' been taken as a digit, the
    // Enter after it would still be waiting.
    EXPECT_TRUE(keys.finished());
  }
}

TEST_F(FieldInputTest, ScreenWhileEditing) {
  openField("AB", 8);
  std::vector<std::string> fieldSeen;
  std::vector<int> cursorSeen;
  // The hook runs before a key is handed over, so read 0 sees the freshly opened field and read n
  // sees the effect of the first n keys. Five keys give five snapshots; what Enter does is not
  // among them.
  keys.onRead([&](std::size_t read) {
    if (read == 0) {
      // The help is centred on its row in white; the field is a red bar of
      // its width with the value and the cursor after it.
      const int helpColumn = centreColumn(kHelp);
      EXPECT_EQ(cells(22, helpColumn, helpColumn + static_cast<int>(kHelp.size()) - 1), kHelp);
      EXPECT_TRUE(coloured(22, helpColumn, helpColumn + static_cast<int>(kHelp.size()) - 1, kWhite, kBlack));
      EXPECT_TRUE(coloured(kRow, kFieldColumn, kFieldColumn + 7, kWhite, kRed));
      // Column 36, the first one past the field, must stay black: the red bar is exactly eight
      // cells wide.
      EXPECT_EQ(screen.cell(kFieldColumn + 8, kRow).attr.background, kBlack);
    }
    fieldSeen.push_back(field(8));
    cursorSeen.push_back(screen.cursorColumn());
    EXPECT_EQ(screen.cursorRow(), kRow);
    EXPECT_TRUE(screen.cursorVisible());
  });
  keys.extended(scan_code::home).code('x').extended(scan_code::del).code(kCtrlY).code(kEnter);
  EXPECT_EQ(editField(ed, true, FieldKind::text), "");
  EXPECT_EQ(fieldSeen, (std::vector<std::string>{"AB      ", "AB      ", "XAB     ", "XB      ", "        "}));
  // Columns for the same five moments: after "AB" (28 + 2 = 30), Home back to 28, "X" typed moves
  // to 29, Delete removes the "A" without moving, and Ctrl+Y returns to 28. Redrawing the tail
  // saves and restores the cursor, otherwise it would end up behind the redrawn text.
  EXPECT_EQ(cursorSeen, (std::vector<int>{30, 28, 29, 29, 28}));
}

TEST_F(FieldInputTest, TheValueLeftBehindIsShownLiterally) {
  // After Enter the field gives way to the value as the menu shows it: a
  // colour code typed into it stays on screen, in white.
  openField("", 10);
  keys.type("US|04RS").code(kEnter);
  EXPECT_EQ(editField(ed, true, FieldKind::text), "US|04RS");
  // The seven typed characters plus three blanks of padding. Had the colour code acted, its three
  // characters would be missing here.
  EXPECT_EQ(field(10), "US|04RS   ");
  EXPECT_TRUE(coloured(kRow, kFieldColumn, kFieldColumn + 9, kWhite, kBlack));
}

TEST_F(FieldInputTest, AUtf8ValueIsEditedACharacterPerCell) {
  const int left = extendedKey(scan_code::left), home = extendedKey(scan_code::home);
  struct Case {
    const char* name;
    std::string value;
    int width;
    std::vector<int> steps;
    std::string result;
    // The field's cells afterwards, as code page 437 bytes.
    std::string shown;
  };
  // Code 130 is the code page 437 byte for an accented e, stored as the two bytes C3 A9 in a UTF-8
  // value but drawn as the one glyph 82. Three such letters are six bytes yet three characters, so
  // a field of four takes 'a' and refuses 'b'. "P\x82" is not valid UTF-8 and keeps its
  // single-byte form until Ctrl+Y empties it; the next letter is then stored as UTF-8. The
  // literals ending in "a" are split because a hex escape would swallow the letter.
  const std::vector<Case> cases = {
      {"a typed letter beyond ASCII is stored as UTF-8", "RG", 8, {130, kEnter}, "RG\xc3\xa9", "RG\x82     "},
      {"shown as its glyph, kept on enter", "/\xc3\x9cn", 8, {kEnter}, "/\xc3\x9cn", "/\x9an     "},
      {"backspace takes a whole character", "pag\xc3\xa9s", 8, {left, kBackspace, kEnter}, "pags", "pags    "},
      {"a character code page 437 lacks shows as ? and is kept",
       "\xd0\xb6",
       8,
       {home, 'x', kEnter},
       "x\xd0\xb6",
       "x?      "},
      {"the width counts characters",
       "\xc3\xa9\xc3\xa9\xc3\xa9",
       4,
       {'a', 'b', kEnter},
       "\xc3\xa9\xc3\xa9\xc3\xa9"
       "a",
       "\x82\x82\x82"
       "a"},
      {"a control character shows as its glyph and stays", "a\rb", 8, {kEnter}, "a\rb", "a\rb     "},
      {"code page 437 emptied takes UTF-8", "P\x82", 8, {kCtrlY, 130, kEnter}, "\xc3\xa9", "\x82       "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    keys = ScriptedKeyboard();
    openField(c.value, c.width);
    play(keys, c.steps);
    // Capitals are off, so the typed 'x' stays small and the expected bytes are exactly what was
    // typed.
    EXPECT_EQ(editField(ed, false, FieldKind::text), c.result);
    EXPECT_EQ(ed.menu.item(1).value, c.result);
    // Compared by c.width and not by the result's size, which counts bytes and would be too large
    // for UTF-8 values.
    EXPECT_EQ(field(c.width), c.shown);
    // Nothing is drawn past the field.
    EXPECT_EQ(screen.cell(kFieldColumn + c.width, kRow).ch, ' ');
  }
}

TEST_F(FieldInputTest, TheHelpLineNamesTheKeysOfTheField) {
  struct Case {
    const char* name;
    FieldKind kind;
    std::string helpLine;
  };
  const std::string keep = "help: [enter]=keep [esc]=give back";
  const std::vector<Case> cases = {
      {"a text field takes ctrl+y", FieldKind::text, keep + " [ctrl+y]=empty the field"},
      {"a number field does not", FieldKind::number, keep},
      {"a file name field does not", FieldKind::fileName, keep},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    keys = ScriptedKeyboard();
    openField("12", 8);
    std::string seen;
    // The line has to be caught while the field is open, because editField puts the menu's own
    // help line back before it returns.
    keys.onRead([&](std::size_t) { seen = rowTextTrimmed(screen, 24); });
    keys.code(kEnter);
    editField(ed, true, c.kind);
    // Only trailing blanks are trimmed from the row, so the blanks in front are part of the check
    // and prove that the line is centred.
    EXPECT_EQ(seen, std::string(static_cast<std::size_t>(centreColumn(c.helpLine) - 1), ' ') + c.helpLine);
  }
}

TEST_F(FieldInputTest, NumberEntryKeepsItsBounds) {
  struct Case {
    const char* name;
    std::vector<int> steps;
    std::int32_t result;
    // What the help row says afterwards.
    std::string notice;
  };
  const std::vector<Case> cases = {
      {"accepted", typed("42"), 42, ""},
      {"letters are ignored", typed("4x2"), 42, ""},
      {"lowest", typed("1"), 1, ""},
      {"highest", typed("100"), 100, ""},
      {"below the range keeps the old number", typed("0"), 10, "0 is not from 1 to 100: kept 10"},
      {"above the range keeps the old number", typed("150"), 10, "150 is not from 1 to 100: kept 10"},
      {"empty keeps the old number", typed(""), 10, "no number given: kept 10"},
      {"esc gives back without a word", {'5', kEsc}, 10, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    keys = ScriptedKeyboard();
    openField("10", 8);
    // Two Backspaces empty the "10", so the steps of the case form the whole entry. The item still
    // holds "10" meanwhile, since in number mode editField does not store what was typed.
    keys.code(kBackspace).code(kBackspace);
    play(keys, c.steps);
    // 150 fails the upper bound, so the number is taken again from the item's untouched "10".
    // After '5' and Esc the text handed back equals the one from before, which is how editNumber
    // knows to stay silent.
    EXPECT_EQ(editNumber(ed, 1, 100), c.result);
    const std::string helpRow = rowTextTrimmed(screen, 22);
    EXPECT_EQ(helpRow, c.notice.empty() ? "" : std::string(centreColumn(c.notice) - 1, ' ') + c.notice);
    if (!c.notice.empty()) {
      const int from = centreColumn(c.notice);
      EXPECT_TRUE(coloured(22, from, from + static_cast<int>(c.notice.size()) - 1, kLightRed, kBlack));
    }
    EXPECT_EQ(ed.menu.item(1).value, std::to_string(c.result));
    std::string shown = std::to_string(c.result);
    shown.resize(8, ' ');
    EXPECT_EQ(field(8), shown);
    EXPECT_TRUE(coloured(kRow, kFieldColumn, kFieldColumn + 7, kWhite, kBlack));
    // editNumber turns the mode on and editField turns it off at its end. If it stayed on, the
    // next text field would return its edit without storing it.
    EXPECT_FALSE(ed.menu.numberMode);
  }
}

TEST_F(FieldInputTest, TheNextFieldClearsANotice) {
  openField("10", 8);
  keys.code(kBackspace).code(kBackspace).type("0").code(kEnter);
  editNumber(ed, 1, 100);
  // Without a notice on the row the final check would pass for nothing, so the test stops here if
  // there is none.
  ASSERT_NE(rowTextTrimmed(screen, 22), "");
  keys.code(kEnter);
  editField(ed, true, FieldKind::text);
  // The notice has 31 characters and the item's help text 24, both centred. Blanking only the help
  // text's own cells on leaving would let the ends of the notice stand; the whole row has to be
  // cleared when the field opens.
  EXPECT_EQ(rowTextTrimmed(screen, 22), "");
}

class AskYesNoTest : public ::testing::Test, protected EditorFixture {
 protected:
  std::optional<bool> ask(bool defaultYes) {
    // askYesNo works out the columns of its words from the length of the prompt, which is right
    // only when the question starts in column 1.
    screen.goTo(1, 18);
    return askYesNo(ed, "Save Configuration? ", defaultYes);
  }
  // The prompt is 20 characters long, so "Yes" starts in column 22 and "No" in 27. The bar takes
  // one blank on either side: columns 21 to 25 for "Yes", 26 to 29 for "No". The neighbouring cell
  // of the other word is checked too, so that a bar over both counts as neither.
  bool barOverYes() const { return coloured(18, 21, 25, kWhite, kRed) && !coloured(18, 26, 26, kWhite, kRed); }
  bool barOverNo() const { return coloured(18, 26, 29, kWhite, kRed) && !coloured(18, 25, 25, kWhite, kRed); }
};

TEST_F(AskYesNoTest, Answers) {
  const int left = extendedKey(scan_code::left), right = extendedKey(scan_code::right);
  struct Case {
    const char* name;
    bool defaultYes;
    std::vector<int> steps;
    // No value means that Esc took the question back, which must stay distinct from the answer no.
    std::optional<bool> answer;
  };
  const std::vector<Case> cases = {
      {"enter takes the default yes", true, {kEnter}, true},
      {"enter takes the default no", false, {kEnter}, false},
      {"n answers at once", true, {'n'}, false},
      {"N answers at once", true, {'N'}, false},
      {"y answers at once", false, {'y'}, true},
      {"right then enter", true, {right, kEnter}, false},
      {"left from yes selects no", true, {left, kEnter}, false},
      {"right twice comes back to yes", true, {right, right, kEnter}, true},
      {"other keys do nothing", true, {'x', extendedKey(scan_code::down), kEnter}, true},
      {"esc takes the question back", true, {right, kEsc}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    keys = ScriptedKeyboard();
    // Wipes the words and bar of the previous case, which are drawn on the same row.
    screen.clear();
    play(keys, c.steps);
    EXPECT_EQ(ask(c.defaultYes), c.answer);
    EXPECT_TRUE(keys.finished());
    EXPECT_TRUE(screen.cursorVisible());
    // The bar leaves a red background in force, and askYesNo resets it so that later text is not
    // written in red.
    EXPECT_EQ(screen.attribute().background, kBlack);
  }
}

TEST_F(AskYesNoTest, BarMovesBetweenTheWords) {
  std::vector<std::string> bars;
  keys.onRead([&](std::size_t) {
    EXPECT_FALSE(screen.cursorVisible());
    // Anything but exactly one bar is recorded as "?", which makes the comparison of the whole
    // list fail.
    bars.push_back(barOverYes() ? "yes" : barOverNo() ? "no" : "?");
  });
  keys.extended(scan_code::right).extended(scan_code::left).code('y');
  // The bar starts on "No" and is back there after Right and Left, so the yes can only come from
  // the 'y' key.
  EXPECT_EQ(ask(false), true);
  EXPECT_EQ(bars, (std::vector<std::string>{"no", "yes", "no"}));
  // Two blanks follow the question mark: the last character of the prompt and the blank that
  // belongs to the first word's bar.
  EXPECT_EQ(rowTextTrimmed(screen, 18), "Save Configuration?  Yes  No");
  // "y" answers without moving the bar; the words off the bar are light red.
  EXPECT_TRUE(barOverNo());
  EXPECT_TRUE(coloured(18, 22, 24, kLightRed, kBlack));
}

}  // namespace
}  // namespace webtally
