#include "editor/settings_editor.h"

#include <array>
#include <optional>

#include "base/problem.h"
#include "base/process_exit.h"
#include "base/text_utils.h"
#include "bbsdata/settings_fields.h"
#include "editor/editor_context.h"
#include "editor/field_input.h"
#include "editor/field_text.h"
#include "editor/key_reader.h"
#include "editor/menu_window.h"
#include "platform/keyboard.h"
#include "platform/system_commands.h"

namespace webtally {
namespace {

void endAsDirectory(SettingsRecord& settings, SettingsField field) {
  const std::string path = settings.text(field);
  const std::string ended = withDirectoryEnd(path, ownPathSeparator());
  if (ended != path) settings.setText(field, ended);
}

}  // namespace

namespace {

// Stores an edited text; one longer than the field's room (a character
// of code page 437 takes up to three bytes as UTF-8) is cut between two
// characters.
void storeText(SettingsRecord& settings, SettingsField field, const std::string& edited) {
  settings.setText(field, edited);
  const std::size_t room = settings.text(field).size();
  if (room < edited.size()) settings.setText(field, wholeCharacters(edited, room));
}

bool editUntilDone(EditorContext& ed, SettingsRecord& settings) {
  openMenuWindow(ed, "webtally config", 4, 25, 12, true, true);
  setHelpRow(ed, 22);
  for (const SettingDescription& item : kSettingDescriptions) {
    const bool number = item.kind == SettingKind::count;
    const std::string value = number ? intToText(settings.number(item.field)) : settings.text(item.field);
    addMenuItem(ed, 1, item.editorRow, std::string(item.editorLabel), item.editorWidth, value,
                std::string(item.editorHelp));
  }
  drawMenu(ed);

  for (;;) {
    const std::uint8_t choice = runMenu(ed);
    if (choice != key::esc) {
      for (const SettingDescription& item : kSettingDescriptions) {
        if (choice != static_cast<std::uint8_t>(item.editorLabel[0])) continue;
        // Directories and prefixes keep the case they are typed in: on
        // this machine file names and web addresses tell cases apart.
        if (item.kind == SettingKind::count) {
          settings.setNumber(item.field, static_cast<std::int16_t>(editNumber(ed, item.low, item.high)));
        } else {
          storeText(settings, item.field, editField(ed, false, FieldKind::text));
        }
      }
      continue;
    }
    clearHelpRow(ed);
    ed.screen.goTo(1, 18);
    // Asked afresh each time, so it starts on Yes each time.
    const std::optional<bool> save = askYesNo(ed, "Save Configuration? ", true);
    if (save) {
      if (!*save) return false;
      break;
    }
    // Esc takes the question back: the menu again, as it was left.
    ed.screen.goTo(1, 18);
    ed.screen.clearToEndOfLine();
  }
  for (const SettingDescription& item : kSettingDescriptions) {
    if (item.kind == SettingKind::directory) endAsDirectory(settings, item.field);
  }
  return true;
}

}  // namespace

bool editSettings(EditorContext& ed, SettingsRecord& settings) {
  try {
    return editUntilDone(ed, settings);
  } catch (const KeyboardInterrupted& interruption) {
    // Saving is the last thing the editor does after its last key, so an
    // interrupted session has saved nothing.
    throw FailureThrown(
        Failure{.problem = {ConsoleText("settings editor stopped by " + interruption.cause() + "; nothing saved.")},
                .status = interruption.status(),
                .lineEnds = 1});
  }
}

}  // namespace webtally
