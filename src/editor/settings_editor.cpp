#include "editor/settings_editor.h"

#include <array>
#include <optional>

#include "base/process_exit.h"
#include "base/text_utils.h"
#include "editor/editor_context.h"
#include "editor/field_input.h"
#include "editor/field_text.h"
#include "editor/key_reader.h"
#include "editor/menu_window.h"
#include "platform/keyboard.h"
#include "platform/system_commands.h"

namespace webtally {
namespace {

struct SettingItem {
  const char* label;
  int row;
  int width;
  SettingsField field;
  bool number;
  const char* help;
};

// runMenu returns a capital, so each label needs its own capital letter and then a blank; two rows
// with the same letter would both be edited.
const std::array<SettingItem, 10> kItems = {{
    {"A path to RENEGADE.DAT", 5, 50, SettingsField::renegadePath, false, "path to your RENEGADE.DAT (eg c:\\rg)"},
    {"B output stats files to", 6, 50, SettingsField::outputPath, false, "directory to create stats files in"},
    {"C template path", 7, 50, SettingsField::templatePath, false,
     "where to find the templates (eg c:\\rg\\stats\\templates)"},
    {"D user template prefix", 8, 8, SettingsField::userPrefix, false,
     "prefix for userlist .H?? template files (eg USERS)"},
    {"E bbslist prefix", 9, 8, SettingsField::bbsListPrefix, false,
     "prefix for bbslist .H?? template files (eg BBSLIST)"},
    {"F last callers prefix", 10, 8, SettingsField::lastCallersPrefix, false,
     "prefix for last callers .H?? template files (eg LASTCALL)"},
    {"G last callers length", 11, 8, SettingsField::lastCallersLength, true, "how many last callers should be listed?"},
    {"H nodelist prefix", 12, 8, SettingsField::nodeListPrefix, false,
     "prefix for nodelist .H?? template files (eg NODELIST)"},
    {"I daily stats length", 13, 8, SettingsField::dailyStatsLength, true, "how many days of stats should be listed?"},
    {"J bbs history prefix", 14, 8, SettingsField::historyPrefix, false,
     "prefix for bbs history .H?? template files (eg HISTORY)"},
}};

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
  for (const SettingItem& item : kItems) {
    const std::string value = item.number ? intToText(settings.number(item.field)) : settings.text(item.field);
    addMenuItem(ed, 1, item.row, item.label, item.width, value, item.help);
  }
  drawMenu(ed);

  for (;;) {
    const std::uint8_t choice = runMenu(ed);
    if (choice != key::esc) {
      for (const SettingItem& item : kItems) {
        if (choice != static_cast<std::uint8_t>(item.label[0])) continue;
        // Directories and prefixes keep the case they are typed in: on
        // this machine file names and web addresses tell cases apart.
        if (item.number) {
          settings.setNumber(item.field, static_cast<std::int16_t>(editNumber(ed, 1, 100)));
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
  for (SettingsField path : {SettingsField::renegadePath, SettingsField::outputPath, SettingsField::templatePath}) {
    endAsDirectory(settings, path);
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
    throw ProcessExit(interruption.status(),
                      "`@settings editor stopped by " + interruption.cause() + "; nothing saved.`7 ", 1,
                      ProcessExit::Style::coloured);
  }
}

}  // namespace webtally
