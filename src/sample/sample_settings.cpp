/*
 * Builds two settings records: a new BBS's, with page prefixes and list lengths, and the sample's,
 * which adds three directories to it.
 */
#include "sample/sample_settings.h"

#include "pages/page_kind.h"

namespace webtally {

SettingsRecord startingSettings() {
  SettingsRecord s;
  // A page added to pageKinds() gets its prefix without a change here.
  for (const PageKind* kind : pageKinds()) s.setText(kind->prefixField, kind->defaultPrefix);
  s.setNumber(SettingsField::lastCallersLength, 10);
  s.setNumber(SettingsField::dailyStatsLength, 30);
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
