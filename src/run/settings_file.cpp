#include "run/settings_file.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "bbsdata/record_stream.h"
#include "colour/path_hint.h"

namespace webtally {

std::optional<Failure> loadSettings(FileSystem& fs, SettingsRecord& settings) {
  if (!fs.fileExists(kSettingsFileName)) {
    ConsoleText hint = pathHint(fs, kSettingsFileName, "looked for ", ": run webtally in the directory that holds ");
    hint.coloured("webtally.cfg, or make one there with ").literal("webtally-setup settings");
    return Failure{.problem = {ConsoleText("can't find webtally.cfg!"), std::move(hint)}};
  }
  try {
    readFirstRecord(fs, kSettingsFileName, settings.bytes());
  } catch (ProcessExit& failure) {
    if (failure.status() != dos_error::readError) return Failure::of(failure);
    // Too short to be settings: a file of another program, or one cut
    // short. Mending it by hand is no use; a new one is quickly made. (A
    // read that failed for another reason is reported as it stands.)
    std::uint64_t size = SettingsRecord::kSize;
    try {
      size = fs.openRead(kSettingsFileName)->size();
    } catch (const ProcessExit&) {
    }
    if (size >= SettingsRecord::kSize) return Failure::of(failure);
    ConsoleText hint = pathHint(fs, kSettingsFileName, "", "");
    hint.coloured(" is " + std::to_string(size) + " bytes, too short for webtally's settings (" +
                  std::to_string(SettingsRecord::kSize) + "): make new ones with ");
    hint.literal("webtally-setup settings --force").coloured(", or copy back a saved webtally.cfg");
    return Failure::of(failure.withHint(std::move(hint)));
  }
  return std::nullopt;
}

std::optional<std::string> saveSettings(FileSystem& fs, const SettingsRecord& settings) {
  const auto& bytes = settings.bytes();
  std::unique_ptr<OutputFile> out = fs.createReplacing(kSettingsFileName, LinkHandling::replaceTarget);
  out->write(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  out->commit();
  return out->ownershipLost();
}

}  // namespace webtally
