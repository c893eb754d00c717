/*
 * Builds webtally.cfg records in memory: one from the defaults in the table of setting
 * descriptions, the other from that record with three directories laid over it.
 */
#include "sample/sample_settings.h"

#include "bbsdata/settings_fields.h"

namespace webtally {

SettingsRecord startingSettings() {
  SettingsRecord s;
  for (const SettingDescription& setting : kSettingDescriptions) {
    // A text setting with an empty default is not written at all.
    if (setting.kind == SettingKind::count) {
      s.setNumber(setting.field, setting.defaultNumber);
    } else if (!setting.defaultText.empty()) {
      s.setText(setting.field, setting.defaultText);
    }
  }
  return s;
}

SettingsRecord sampleSettings() {
  SettingsRecord s = startingSettings();
  s.setText(SettingsField::renegadePath, "BBS\\");
  s.setText(SettingsField::outputPath, "WWW\\");
  s.setText(SettingsField::templatePath, "TEMPLATES\\");
  return s;
}

}  // namespace webtally
