#pragma once

#include <string>
#include <string_view>

#include "base/console_text.h"
#include "base/problem.h"
#include "platform/file_system.h"
#include "terminal/console.h"

namespace webtally {

// The hint line for a problem with the file or directory `name`: `before`,
// where the name is on this machine (FileSystem::hostPath, shown
// literally), then `after`. For a name on a drive with no mapping, the
// hint says how to map it instead.
ConsoleText pathHint(FileSystem& fs, const std::string& name, std::string_view before, std::string_view after);

// The hint for a name whose drive letter has no mapping.
ConsoleText unmappedDriveHint(const std::string& name);

// Writes a problem as every problem is shown: its message on one line, its
// hint on the next, indented two spaces, then `lineEnds` line ends (at
// least the hint's own).
void writeProblem(Console& console, const ConsoleText& message, const ConsoleText& hint, int lineEnds = 1);

// Writes a failure as the end of a run: a fatal error in light red, a grey
// blank and an empty line, with its hint; the I/O failure report as it
// stands, on a line of its own (a line end first when the cursor is not at
// the start of a line, `atLineStart` false).
void reportFailure(Console& console, const Failure& failure, bool atLineStart = true);

// Warns that the file `name`, replaced, could not keep its owner or group
// (`lost`, from OutputFile::ownershipLost), with the hint that tells how
// to keep them.
void warnOfOwnershipLost(Console& console, const std::string& name, const std::string& lost);
// The same warning as a value, to be written with writeProblem.
Problem ownershipLostWarning(const std::string& name, const std::string& lost);

}  // namespace webtally
