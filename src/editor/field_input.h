#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "editor/key_reader.h"

namespace webtally {

struct EditorContext;

// Feeds each character of `text` to the escape interpreter.
void sendAnsi(EditorContext& ed, const std::string& text);
// Feeds one character to the escape interpreter; 0 is not sent.
void sendAnsiChar(EditorContext& ed, std::uint8_t c);
// Cursor moves through the interpreter: n columns left or right (nothing for
// 0), to a column of the cursor's row, and saving and restoring the cursor.
void cursorLeft(EditorContext& ed, int n);
void cursorRight(EditorContext& ed, int n);
void cursorToColumn(EditorContext& ed, int column);
void saveCursor(EditorContext& ed);
void restoreCursor(EditorContext& ed);

// The characters a key may stand for in readAllowedKey, in either letter
// case: the digits; the letters, the digits and "-_~" of a file name; the
// same with "." for a name with an extension; and with ".?*" for a file
// pattern.
enum class KeyClass { digits, fileName, fileNameWithExt, filePattern };

// Reads keys until one is allowed and returns it upper-cased. Allowed are
// the special keys, Esc, Enter, Backspace and the characters of `allowed`.
Key readAllowedKey(EditorContext& ed, KeyClass allowed);

// What a field takes: every key, digits only, or the characters of a file
// name with its extension.
enum class FieldKind { text, number, fileName };

// Edits the value of the current menu item in place, on its own row, and
// returns the resulting text. The item's help text stands on the help row
// meanwhile, and the menu's help line names the field's keys (Ctrl+Y only
// where the field takes it). The value is edited a character per cell as
// FieldText shows it, and typed characters are stored in the value's own
// form. Enter keeps the edit; Esc gives back the value from before.
// `kind` says which keys are typed. With `upperCaseKeys` typed letters
// become capitals.
std::string editField(EditorContext& ed, bool upperCaseKeys, FieldKind kind);

// Edits the current item as a whole number from `minimum` to `maximum`; an
// entry outside them, an empty one or Esc keeps the number from before.
// An entry kept back with Enter says so on the help row, in light red
// ("150 is not from 1 to 100: kept 10", "no number given: kept 10"), where
// it stands until the next field opens.
// Returns the number, which is also stored as the item's value.
std::int32_t editNumber(EditorContext& ed, std::int32_t minimum, std::int32_t maximum);

// Blanks the row of the item help texts, and a notice left there by
// editNumber; the colours in force are kept.
void clearHelpRow(EditorContext& ed);

// Asks a Yes/No question on the cursor's row, which the caller puts in
// column 1: the prompt, then "Yes" and "No" with a bar over the selected
// one. Left and Right move the bar, Enter takes it, Y and N answer at once.
// Esc takes back the question: nothing is answered.
std::optional<bool> askYesNo(EditorContext& ed, const std::string& prompt, bool defaultYes);

}  // namespace webtally
