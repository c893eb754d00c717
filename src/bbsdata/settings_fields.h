#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "bbsdata/record_layout.h"
#include "bbsdata/settings_record.h"

namespace webtally {

// What a field of webtally.cfg holds, which decides how it is typed in and
// checked.
enum class SettingKind {
  // A directory, ending in a separator (see withDirectoryEnd).
  directory,
  // A page's prefix: the name of its templates and page without extension.
  prefix,
  // A number within `low` and `high`.
  count,
};

// Everything the program knows of one field of webtally.cfg: where its
// bytes are, how the settings editor, webtally-setup and "check" show it,
// what it may hold and what new settings hold. The file's layout, the
// editor's lines, webtally-setup's options and check's list all read it.
struct SettingDescription {
  SettingsField field;
  SettingKind kind;
  FieldLayout layout;
  // The editor's line: its key letter then its label ("A path to
  // RENEGADE.DAT"), on row `editorRow`, showing `editorWidth` characters
  // (the most a sysop can type), with `editorHelp` on the help row.
  std::string_view editorLabel;
  int editorRow;
  int editorWidth;
  std::string_view editorHelp;
  // webtally-setup's option that sets it, the name of its value in the
  // usage text, and that text's words on it.
  std::string_view option;
  std::string_view optionValue;
  std::string_view optionHelp;
  // The words of the sample's usage text on the same option; empty when
  // "webtally-setup sample" does not take it.
  std::string_view sampleHelp = {};
  // What "check" calls it in its list of settings; empty when the list
  // leaves it out (a prefix is shown with its page).
  std::string_view checkLabel = {};
  // For a count: the values the editor and webtally-setup take.
  std::int16_t low = 0;
  std::int16_t high = 0;
  // What new settings hold.
  std::string_view defaultText = {};
  std::int16_t defaultNumber = 0;
};

// Every field, in the order of the editor's lines.
inline constexpr std::array<SettingDescription, static_cast<std::size_t>(SettingsField::count)> kSettingDescriptions = {
    {
        {.field = SettingsField::renegadePath,
         .kind = SettingKind::directory,
         .layout = {"renegadePath", ValueKind::text, 0, 120},
         .editorLabel = "A path to RENEGADE.DAT",
         .editorRow = 5,
         .editorWidth = 50,
         .editorHelp = "path to your RENEGADE.DAT (eg c:\\rg)",
         .option = "--renegade",
         .optionValue = "DIR",
         .optionHelp = "where RENEGADE.DAT is",
         .checkLabel = "path to RENEGADE.DAT"},
        {.field = SettingsField::outputPath,
         .kind = SettingKind::directory,
         .layout = {"outputPath", ValueKind::text, 121, 120},
         .editorLabel = "B output stats files to",
         .editorRow = 6,
         .editorWidth = 50,
         .editorHelp = "directory to create stats files in",
         .option = "--output",
         .optionValue = "DIR",
         .optionHelp = "where the pages go",
         .checkLabel = "output directory"},
        {.field = SettingsField::templatePath,
         .kind = SettingKind::directory,
         .layout = {"templatePath", ValueKind::text, 242, 120},
         .editorLabel = "C template path",
         .editorRow = 7,
         .editorWidth = 50,
         .editorHelp = "where to find the templates (eg c:\\rg\\stats\\templates)",
         .option = "--templates",
         .optionValue = "DIR",
         .optionHelp = "where the page templates are",
         .checkLabel = "template path"},
        {.field = SettingsField::userPrefix,
         .kind = SettingKind::prefix,
         .layout = {"userPrefix", ValueKind::text, 367, 30},
         .editorLabel = "D user template prefix",
         .editorRow = 8,
         .editorWidth = 8,
         .editorHelp = "prefix for userlist .H?? template files (eg USERS)",
         .option = "--user-prefix",
         .optionValue = "P",
         .optionHelp = "file names of the user list",
         .defaultText = "USERS"},
        {.field = SettingsField::bbsListPrefix,
         .kind = SettingKind::prefix,
         .layout = {"bbsListPrefix", ValueKind::text, 398, 30},
         .editorLabel = "E bbslist prefix",
         .editorRow = 9,
         .editorWidth = 8,
         .editorHelp = "prefix for bbslist .H?? template files (eg BBSLIST)",
         .option = "--bbslist-prefix",
         .optionValue = "P",
         .optionHelp = "... of the other BBSes",
         .defaultText = "BBSLIST"},
        {.field = SettingsField::lastCallersPrefix,
         .kind = SettingKind::prefix,
         .layout = {"lastCallersPrefix", ValueKind::text, 429, 30},
         .editorLabel = "F last callers prefix",
         .editorRow = 10,
         .editorWidth = 8,
         .editorHelp = "prefix for last callers .H?? template files (eg LASTCALL)",
         .option = "--lastcall-prefix",
         .optionValue = "P",
         .optionHelp = "... of the last callers",
         .defaultText = "LASTCALL"},
        {.field = SettingsField::lastCallersLength,
         .kind = SettingKind::count,
         .layout = {"lastCallersLength", ValueKind::s16, 363},
         .editorLabel = "G last callers length",
         .editorRow = 11,
         .editorWidth = 8,
         .editorHelp = "how many last callers should be listed?",
         .option = "--shown-callers",
         .optionValue = "N",
         .optionHelp = "last callers listed",
         .sampleHelp = "last callers listed on their page",
         .checkLabel = "last callers length",
         .low = 1,
         .high = 100,
         .defaultNumber = 10},
        {.field = SettingsField::nodeListPrefix,
         .kind = SettingKind::prefix,
         .layout = {"nodeListPrefix", ValueKind::text, 460, 30},
         .editorLabel = "H nodelist prefix",
         .editorRow = 12,
         .editorWidth = 8,
         .editorHelp = "prefix for nodelist .H?? template files (eg NODELIST)",
         .option = "--nodelist-prefix",
         .optionValue = "P",
         .optionHelp = "... of the nodes",
         .defaultText = "NODELIST"},
        {.field = SettingsField::historyDays,
         .kind = SettingKind::count,
         .layout = {"historyDays", ValueKind::s16, 365},
         .editorLabel = "I daily stats length",
         .editorRow = 13,
         .editorWidth = 8,
         .editorHelp = "how many days of stats should be listed?",
         .option = "--shown-days",
         .optionValue = "N",
         .optionHelp = "days of history listed",
         .sampleHelp = "days listed on the history page",
         .checkLabel = "daily stats length",
         .low = 1,
         .high = 100,
         .defaultNumber = 30},
        {.field = SettingsField::historyPrefix,
         .kind = SettingKind::prefix,
         .layout = {"historyPrefix", ValueKind::text, 491, 30},
         .editorLabel = "J bbs history prefix",
         .editorRow = 14,
         .editorWidth = 8,
         .editorHelp = "prefix for bbs history .H?? template files (eg HISTORY)",
         .option = "--history-prefix",
         .optionValue = "P",
         .optionHelp = "... of the history",
         .defaultText = "HISTORY"},
    }};

// The description of `field`.
constexpr const SettingDescription& settingDescription(SettingsField field) {
  for (const SettingDescription& description : kSettingDescriptions) {
    if (description.field == field) return description;
  }
  throw "every field has a description";
}

}  // namespace webtally
