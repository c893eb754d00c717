#include "run/settings_file.h"

#include <memory>
#include <string_view>
#include <utility>

#include "base/fatal.h"
#include "bbsdata/record_stream.h"
#include "console/path_hint.h"

namespace webtally {

SettingsRecord loadSettings(FileSystem& fs) {
  if (!fs.fileExists(kSettingsFileName)) {
    ConsoleText hint = pathHint(fs, kSettingsFileName, "looked for ", ": run webtally in the directory that holds ");
    hint.coloured("webtally.cfg, or make one there with ").literal("webtally-setup settings");
    fatalError("can't find webtally.cfg!", std::move(hint));
  }
  SettingsRecord settings;
  readFirstRecord(fs, kSettingsFileName, settings.bytes());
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
