#pragma once

// Loading and saving webtally.cfg in the current directory, and what the
// sysop is told when that fails.

#include <optional>
#include <string>

#include "base/problem.h"
#include "bbsdata/settings_record.h"
#include "platform/file_system.h"

namespace webtally {

// Reads "webtally.cfg" from the current directory into `settings`. Gives
// what keeps the run from going on: a missing file, with a hint that names
// where it was looked for; a short one or a failed read, as the I/O
// failure report.
[[nodiscard]] std::optional<Failure> loadSettings(FileSystem& fs, SettingsRecord& settings);

// Writes `settings` as "webtally.cfg" in the current directory, as a whole:
// the old file keeps its bytes until the new ones are complete on disk. A
// failure throws the I/O failure report. Gives what the new file could not
// keep of the old one's owner and group (OutputFile::ownershipLost).
std::optional<std::string> saveSettings(FileSystem& fs, const SettingsRecord& settings);

}  // namespace webtally
