#include "bbsdata/settings_fields.h"

#include <set>
#include <string>

#include <gtest/gtest.h>

namespace webtally {
namespace {

// A row added to the table must not take another's key, line, option or
// bytes, nor offer more than its field holds.
TEST(SettingsFieldsTest, EachFieldHasItsOwnKeyLineOptionAndBytes) {
  std::set<char> keys;
  std::set<int> rows;
  std::set<std::string_view> options;
  std::set<SettingsField> fields;
  for (const SettingDescription& setting : kSettingDescriptions) {
    SCOPED_TRACE(std::string(setting.layout.name));
    EXPECT_TRUE(fields.insert(setting.field).second);
    EXPECT_TRUE(keys.insert(setting.editorLabel.front()).second);
    EXPECT_TRUE(rows.insert(setting.editorRow).second);
    EXPECT_TRUE(options.insert(setting.option).second);
    EXPECT_EQ(&settingDescription(setting.field), &setting);
    if (setting.kind == SettingKind::count) {
      EXPECT_EQ(setting.layout.kind, ValueKind::s16);
      EXPECT_LE(setting.low, setting.defaultNumber);
      EXPECT_LE(setting.defaultNumber, setting.high);
    } else {
      EXPECT_EQ(setting.layout.kind, ValueKind::text);
      // What the editor lets a sysop type fits the field, and so does the
      // default.
      EXPECT_LE(setting.editorWidth, setting.layout.capacity);
      EXPECT_LE(setting.defaultText.size(), static_cast<std::size_t>(setting.editorWidth));
    }
    // The layout of the file is the table's.
    EXPECT_EQ(settingsLayout()[setting.field].offset, setting.layout.offset);
  }
}

}  // namespace
}  // namespace webtally
