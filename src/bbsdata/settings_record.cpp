#include "bbsdata/settings_record.h"

#include <string_view>

#include "bbsdata/board_opener.h"

namespace webtally {
namespace {

using K = ValueKind;
using F = SettingsField;

constexpr SettingsLayout kSettings = makeLayout<SettingsField>(  //
    "webtally.cfg", SettingsRecord::kSize,
    {
        {F::renegadePath, {"renegadePath", K::text, 0, 120}},
        {F::outputPath, {"outputPath", K::text, 121, 120}},
        {F::templatePath, {"templatePath", K::text, 242, 120}},
        {F::lastCallersLength, {"lastCallersLength", K::s16, 363}},
        {F::dailyStatsLength, {"dailyStatsLength", K::s16, 365}},
        {F::userPrefix, {"userPrefix", K::text, 367, 30}},
        {F::bbsListPrefix, {"bbsListPrefix", K::text, 398, 30}},
        {F::lastCallersPrefix, {"lastCallersPrefix", K::text, 429, 30}},
        {F::nodeListPrefix, {"nodeListPrefix", K::text, 460, 30}},
        {F::historyPrefix, {"historyPrefix", K::text, 491, 30}},
    });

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
  return static_cast<std::int16_t>(RecordView<SettingsField>(bytes_, kSettings).number(field));
}

void SettingsRecord::setNumber(SettingsField field, std::int16_t value) {
  RecordWriter<SettingsField>(bytes_, kSettings).number(field, value);
}

std::string SettingsRecord::systemFileName() const { return systemFileIn(renegadePath()); }

std::string withDirectoryEnd(std::string_view dir, char ownSeparator) {
  std::string out(dir);
  if (out.empty() || out.back() == '/' || out.back() == '\\') return out;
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
