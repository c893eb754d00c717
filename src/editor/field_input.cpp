#include "editor/field_input.h"

#include <algorithm>
#include <optional>

#include "base/text_utils.h"
#include "colour/colour_writer.h"
#include "editor/editor_context.h"
#include "editor/field_text.h"
#include "editor/menu_window.h"
#include "terminal/cursor_shape.h"

namespace webtally {
namespace {

const std::string kEscText(1, static_cast<char>(key::esc));

// The characters of a class as keys compare them, upper-cased.
std::string classSet(KeyClass allowed) {
  switch (allowed) {
    case KeyClass::digits:
      return "1234567890";
    case KeyClass::fileName:
      return "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234567890-_~";
    case KeyClass::fileNameWithExt:
      return "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234567890-_.~";
    case KeyClass::filePattern:
      return "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234567890-_.?*~";
  }
  return "";
}

void moveCursor(EditorContext& ed, int n, char direction) {
  // Home, End and Ctrl+Y pass 0 when the cursor is already in place, and nothing may be sent then.
  if (n <= 0) return;
  // A move of one column is sent in the short form without a number.
  sendAnsi(ed, kEscText + "[" + (n == 1 ? std::string() : intToText(n)) + direction);
}

// Number and file name fields filter their keys, so Ctrl+Y reaches the editing loop in text fields
// only, and letters arrive in capitals whatever the caller's setting.
Key readFieldKey(EditorContext& ed, FieldKind kind) {
  switch (kind) {
    case FieldKind::number:
      return readAllowedKey(ed, KeyClass::digits);
    case FieldKind::fileName:
      return readAllowedKey(ed, KeyClass::fileNameWithExt);
    case FieldKind::text:
      break;
  }
  return readKey(ed.keyboard);
}

bool typeable(std::uint8_t c) { return (c >= 32 && c <= 126) || (c >= 128 && c <= 254); }

// The help text of the current item, centred on the help row; the row is
// kept on the screen.
void goToHelp(EditorContext& ed, const std::string& help) {
  if (ed.menu.helpRow > 24) ed.menu.helpRow = 24;
  ed.screen.goTo(centreColumn(help), ed.menu.helpRow);
}

// Writes each byte as its glyph at the cursor, in the current colours: a
// control character in a setting shows as its sign and never acts.
void sendGlyphs(EditorContext& ed, const std::string& glyphs) {
  for (const char c : glyphs) ed.screen.putGlyph(static_cast<std::uint8_t>(c));
}

// Rewrites the text from character p (1-based) to its end, plus `extra`,
// leaving the cursor where it was.
void redrawTail(EditorContext& ed, const FieldText& text, std::size_t p, const std::string& extra) {
  saveCursor(ed);
  sendGlyphs(ed, text.glyphs(p - 1));
  sendAnsi(ed, extra);
  restoreCursor(ed);
}

}  // namespace

void sendAnsi(EditorContext& ed, const std::string& text) {
  for (char c : text) ed.ansi.putChar(static_cast<std::uint8_t>(c));
}

void sendAnsiChar(EditorContext& ed, std::uint8_t c) {
  if (c != 0) ed.ansi.putChar(c);
}

void cursorLeft(EditorContext& ed, int n) { moveCursor(ed, n, 'D'); }

void cursorRight(EditorContext& ed, int n) { moveCursor(ed, n, 'C'); }

void cursorToColumn(EditorContext& ed, int column) {
  const int now = ed.screen.cursorColumn();
  if (now < column) sendAnsi(ed, kEscText + "[" + intToText(column - now) + "C");
  // The column is read again, so a move right that went too far is taken back. From column 10 to 4
  // the first step sends nothing and this one moves 6 left.
  const int then = ed.screen.cursorColumn();
  if (then > column) sendAnsi(ed, kEscText + "[" + intToText(then - column) + "D");
}

void saveCursor(EditorContext& ed) { sendAnsi(ed, kEscText + "[s"); }

void restoreCursor(EditorContext& ed) { sendAnsi(ed, kEscText + "[u"); }

Key readAllowedKey(EditorContext& ed, KeyClass allowed) {
  const std::string set = classSet(allowed);
  for (;;) {
    const Key k = readKey(ed.keyboard).upperCased();
    const std::uint8_t c = k.character();
    const bool taken = k.isSpecial() || c == key::esc || c == key::enter || c == key::backspace ||
                       set.find(static_cast<char>(c)) != std::string::npos;
    if (taken) return k;
  }
}

std::string editField(EditorContext& ed, bool upperCaseKeys, FieldKind kind) {
  MenuWindow& menu = ed.menu;
  MenuItem& item = menu.item(menu.current);
  const std::size_t width = static_cast<std::size_t>(std::max(item.width, 0));

  showFieldHelpLine(ed, kind == FieldKind::text);
  clearHelpRow(ed);
  if (!item.helpText.empty()) {
    goToHelp(ed, item.helpText);
    writeColoured(ed.screen, "|U2" + item.helpText, 0);
  }
  ed.screen.goTo(item.valueColumn + 2, item.row);
  // The working text, a character per cell; p counts characters.
  FieldText text = FieldText::of(item.value);
  if (text.chars.size() > width) text.chars.resize(width);

  writeColoured(ed.screen, "|U5", 0);
  saveCursor(ed);
  if (menu.padValues) sendAnsi(ed, std::string(width, ' '));
  restoreCursor(ed);
  sendGlyphs(ed, text.glyphs());
  std::size_t p = text.chars.size() + 1;

  Key k = Key::typed(0);
  do {
    k = readFieldKey(ed, kind);
    if (upperCaseKeys) k = k.upperCased();
    const std::uint8_t c = k.character();
    const std::size_t length = text.chars.size();
    if (k.is(SpecialKey::left)) {
      if (p > 1) {
        cursorLeft(ed, 1);
        --p;
      }
    } else if (k.is(SpecialKey::right)) {
      if (p <= length) {
        cursorRight(ed, 1);
        ++p;
      }
    } else if (k.is(SpecialKey::del)) {
      if (p <= length) text.chars.erase(text.chars.begin() + static_cast<std::ptrdiff_t>(p - 1));
      redrawTail(ed, text, p, " ");
    } else if (k.is(SpecialKey::home)) {
      cursorLeft(ed, static_cast<int>(p - 1));
      p = 1;
    } else if (k.is(SpecialKey::end)) {
      cursorRight(ed, static_cast<int>(length - p + 1));
      p = length + 1;
    } else if (k.isSpecial()) {
      // Up and Down: a one-line field has nowhere to go.
    } else if (c == key::backspace) {
      if (p > 1) {
        sendAnsi(ed, "\b \b");
        --p;
        text.chars.erase(text.chars.begin() + static_cast<std::ptrdiff_t>(p - 1));
        redrawTail(ed, text, p, " ");
      }
    } else if (typeable(c)) {
      // A full field refuses the character; there is no overwrite mode.
      if (length < width) {
        // An emptied field holds no form of its own any more: what is
        // typed into it is a name as the system spells it.
        if (length == 0) text.utf8 = true;
        sendGlyphs(ed, std::string(1, static_cast<char>(c)));
        text.chars.insert(text.chars.begin() + static_cast<std::ptrdiff_t>(p - 1), text.typed(c));
        ++p;
        if (p <= text.chars.size()) redrawTail(ed, text, p, "");
      }
    } else if (c == key::ctrlY) {
      cursorLeft(ed, static_cast<int>(p - 1));
      saveCursor(ed);
      sendAnsi(ed, std::string(width, ' '));
      restoreCursor(ed);
      text.chars.clear();
      p = 1;
    }
  } while (!k.is(key::enter) && !k.is(key::esc));

  const std::string result = k.is(key::esc) ? item.value : text.stored();
  ed.screen.goTo(item.valueColumn + 2, item.row);
  if (!menu.numberMode) item.value = result;
  writeItemValue(ed, item);
  if (!item.helpText.empty()) {
    goToHelp(ed, item.helpText);
    const std::size_t visible = stripColourCodes(item.helpText).size();
    for (std::size_t i = 0; i < visible; ++i) sendAnsiChar(ed, ' ');
  }
  showMenuHelpLine(ed);
  menu.numberMode = false;
  return result;
}

std::int32_t editNumber(EditorContext& ed, std::int32_t minimum, std::int32_t maximum) {
  MenuWindow& menu = ed.menu;
  menu.numberMode = true;
  const std::string before = menu.item(menu.current).value;
  const std::string entered = editField(ed, true, FieldKind::number);
  MenuItem& item = menu.item(menu.current);
  std::int32_t number = textToInt(entered);
  const bool givenBack = entered == before;
  if (number < minimum || number > maximum) {
    number = textToInt(item.value);
    // Enter on an entry that is not taken looks like a kept edit; the help
    // row says what became of it. Esc, which gives back on purpose, says
    // nothing.
    if (!givenBack) {
      const std::string why = entered.empty()
                                  ? std::string("no number given")
                                  : entered + " is not from " + intToText(minimum) + " to " + intToText(maximum);
      const std::string notice = "|U1" + why + ": kept " + intToText(number);
      goToHelp(ed, notice);
      writeColoured(ed.screen, notice, 0);
    }
  }
  ed.screen.goTo(item.valueColumn + 2, item.row);
  writeColoured(ed.screen, padText("|B0|U2" + intToText(number), item.width, 0), 0);
  item.value = intToText(number);
  return number;
}

void clearHelpRow(EditorContext& ed) {
  const TextAttribute was = ed.screen.attribute();
  ed.screen.goTo(1, std::min(ed.menu.helpRow, 24));
  ed.screen.setForeground(7);
  ed.screen.setBackground(0);
  ed.screen.clearToEndOfLine();
  ed.screen.setForeground(static_cast<std::uint8_t>(was.foreground + (was.blink ? 16 : 0)));
  ed.screen.setBackground(was.background);
}

std::optional<bool> askYesNo(EditorContext& ed, const std::string& prompt, bool defaultYes) {
  hideCursor(ed.screen);
  if (!prompt.empty()) writeColoured(ed.screen, prompt, 0);
  const std::string words[2] = {"Yes", "No"};
  const int yesColumn = static_cast<int>(stripColourCodes(prompt).size()) + 2;
  const int columns[2] = {yesColumn, yesColumn + 3 + 2};
  int selected = defaultYes ? 0 : 1;

  ed.screen.setForeground(12);
  cursorToColumn(ed, columns[0]);
  writeColoured(ed.screen, words[0], 0);
  cursorToColumn(ed, columns[1]);
  writeColoured(ed.screen, words[1], 0);

  const auto draw = [&](int which, bool highlighted) {
    cursorToColumn(ed, columns[which] - 1);
    writeColoured(ed.screen, (highlighted ? "|U5 " : "|U1|B0 ") + words[which] + " ", 0);
  };
  draw(selected, true);

  std::optional<bool> answer;
  for (;;) {
    const Key k = readKey(ed.keyboard).upperCased();
    if (k.is(SpecialKey::right) || k.is(SpecialKey::left)) {
      // With two words both directions select the other one.
      draw(selected, false);
      selected = 1 - selected;
      draw(selected, true);
    } else if (k.is(key::enter)) {
      answer = selected == 0;
      break;
    } else if (k.is('Y')) {
      answer = true;
      break;
    } else if (k.is('N')) {
      answer = false;
      break;
    } else if (k.is(key::esc)) {
      break;
    }
  }
  showCursor(ed.screen);
  ed.screen.setBackground(0);
  return answer;
}

}  // namespace webtally
