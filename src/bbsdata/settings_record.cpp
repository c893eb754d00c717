#include "bbsdata/settings_record.h"

#include <memory>
#include <string_view>

#include "bbsdata/record_stream.h"
#include "base/fatal.h"

namespace webtally {

void SettingsRecord::setText(Offset at, const std::string& value) {
  const bool isPath = at == renegadePathAt || at == outputPathAt || at == templatePathAt;
  writeCountedString(bytes_, at, isPath ? kPathCapacity : kPrefixCapacity, value);
}

SettingsRecord loadSettings(FileSystem& fs) {
  if (!fs.fileExists(kSettingsFileName)) fatalError("can't find webtally.cfg!");
  SettingsRecord settings;
  readFirstRecord(fs, kSettingsFileName, settings.bytes());
  return settings;
}

void saveSettings(FileSystem& fs, const SettingsRecord& settings) {
  const auto& bytes = settings.bytes();
  std::unique_ptr<OutputFile> out = fs.createReplacing(kSettingsFileName);
  out->write(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  out->commit();
}

}  // namespace webtally
