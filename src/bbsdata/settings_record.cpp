#include "bbsdata/settings_record.h"

#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "base/fatal.h"
#include "bbsdata/record_stream.h"
#include "console/path_hint.h"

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

SettingsRecord loadSettings(FileSystem& fs) {
  if (!fs.fileExists(kSettingsFileName)) {
    ConsoleText hint = pathHint(fs, kSettingsFileName, "looked for ", ": run webtally in the directory that holds ");
    hint.coloured("webtally.cfg, or make one there with ").literal("webtally-setup settings");
    fatalError("can't find webtally.cfg!", std::move(hint));
  }
  SettingsRecord settings;
  try {
    readFirstRecord(fs, kSettingsFileName, settings.bytes());
  } catch (ProcessExit& failure) {
    if (failure.status() != dos_error::readError) throw;
    // Too short to be settings: a file of another program, or one cut
    // short. Mending it by hand is no use; a new one is quickly made. (A
    // read that failed for another reason is reported as it stands.)
    std::uint64_t size = SettingsRecord::kSize;
    try {
      size = fs.openRead(kSettingsFileName)->size();
    } catch (const ProcessExit&) {
    }
    if (size >= SettingsRecord::kSize) throw;
    ConsoleText hint = pathHint(fs, kSettingsFileName, "", "");
    hint.coloured(" is " + std::to_string(size) + " bytes, too short for webtally's settings (" +
                  std::to_string(SettingsRecord::kSize) + "): make new ones with ");
    hint.literal("webtally-setup settings --force").coloured(", or copy back a saved webtally.cfg");
    throw failure.withHint(std::move(hint));
  }
  return settings;
}

std::optional<std::string> saveSettings(FileSystem& fs, const SettingsRecord& settings) {
  const auto& bytes = settings.bytes();
  std::unique_ptr<OutputFile> out = fs.createReplacing(kSettingsFileName, LinkHandling::replaceTarget);
  out->write(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  out->commit();
  return out->ownershipLost();
}

}  // namespace webtally
