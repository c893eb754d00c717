#pragma once

#include <optional>
#include <string>

#include "platform/file_system.h"

namespace webtally {

// The command that builds the pages of the sample just written to `dir`,
// for the line that ends webtally-setup sample, such that it works typed
// where the user stands. `setupProgram` is the name webtally-setup was
// started by (argv[0]): given with a directory, it is not on the PATH, and
// neither is the webtally beside it, so that one is named by where it is;
// given bare, both came from the PATH, and "webtally" is enough. Nothing
// where the shell has no quoting that keeps a name whole (commandWord).
// The cd is the system's (changeDirectoryCommand), so that the sample on
// another drive is reached too.
std::optional<std::string> tryItCommand(FileSystem& fs, const std::string& dir, const std::string& setupProgram);

}  // namespace webtally
