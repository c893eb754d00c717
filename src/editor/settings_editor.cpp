#include "editor/settings_editor.h"

#include "base/problem.h"
#include "base/process_exit.h"
#include "base/text_utils.h"
#include "bbsdata/settings_fields.h"
#include "editor/editor_context.h"
#include "editor/field_input.h"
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
    if (choice == key::esc) break;
    for (const SettingDescription& item : kSettingDescriptions) {
      if (choice != static_cast<std::uint8_t>(item.editorLabel[0])) continue;
      // setText cuts to the field's capacity (120 or 30); an edited text,
      // at most the field's width (50 or 8), always fits. Directories and
      // prefixes keep the case they are typed in: on this machine file
      // names and web addresses tell cases apart.
      if (item.kind == SettingKind::count) {
        settings.setNumber(item.field, static_cast<std::int16_t>(editNumber(ed, item.low, item.high)));
      } else {
        settings.setText(item.field, editField(ed, false, FieldKind::text));
      }
    }
  }

  ed.screen.goTo(1, 18);
  if (!askYesNo(ed, "Save Configuration? ", true)) return false;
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
