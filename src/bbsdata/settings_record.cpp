/*
 * Reads and writes the fields of the settings record in place: each call wraps the record's own
 * bytes in a view or writer over one layout, built at compile time from the table of setting
 * descriptions. No value is held apart from those bytes, so a read sees whatever was last put into
 * them.
 */
#include "bbsdata/settings_record.h"

#include <string_view>

#include "bbsdata/board_opener.h"
#include "bbsdata/settings_fields.h"

namespace webtally {
namespace {

// The file's layout is the table's.
constexpr SettingsLayout kSettings = [] {
  FieldAt<SettingsField> fields[kSettingDescriptions.size()] = {};
  for (std::size_t i = 0; i < kSettingDescriptions.size(); ++i) {
    fields[i] = {kSettingDescriptions[i].field, kSettingDescriptions[i].layout};
  }
  return makeLayout<SettingsField>("webtally.cfg", SettingsRecord::kSize, fields);
}();

}  // namespace

const SettingsLayout& settingsLayout() { return kSettings; }

std::string SettingsRecord::text(SettingsField field) const {
  return std::string(RecordView<SettingsField>(bytes_, kSettings).text(field));
}

void SettingsRecord::setText(SettingsField field, std::string_view value) {
  RecordWriter<SettingsField>(bytes_, kSettings).text(field, value);
}

void SettingsRecord::clear(SettingsField field) { RecordWriter<SettingsField>(bytes_, kSettings).clear(field); }

std::int16_t SettingsRecord::number(SettingsField field) const {
  // The narrowing keeps the 16-bit pattern, so stored bytes FF FF come back as -1.
  return static_cast<std::int16_t>(RecordView<SettingsField>(bytes_, kSettings).number(field));
}

void SettingsRecord::setNumber(SettingsField field, std::int16_t value) {
  RecordWriter<SettingsField>(bytes_, kSettings).number(field, value);
}

std::string SettingsRecord::systemFileName() const { return systemFileIn(renegadePath()); }

std::string withDirectoryEnd(std::string_view dir, char ownSeparator) {
  std::string out(dir);
  // Emptiness is tested first because back() on an empty string is undefined.
  if (out.empty() || out.back() == '/' || out.back() == '\\') return out;
  // The backslash is looked for before the slash, so a mixed path such as "C:\RG/www" ends in a
  // backslash.
  if (out.find('\\') != std::string::npos) {
    out += '\\';
  } else if (out.find('/') != std::string::npos) {
    out += '/';
  } else {
    out += ownSeparator;
  }
  return out;
}

}  // namespace webtally
