/*
 * Builds the hint that goes with a file problem and writes the two together. pathHint asks the
 * file system for the host path and falls back to unmappedDriveHint when there is none.
 */
#include "console/path_hint.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "console/colour_writer.h"

namespace webtally {

ConsoleText pathHint(FileSystem& fs, const std::string& name, std::string_view before, std::string_view after) {
  const std::optional<std::string> path = fs.hostPath(name);
  if (!path) return unmappedDriveHint(name);
  // The path is a literal piece, so a backtick or bar in it is shown instead of being read as a
  // colour code.
  return ConsoleText("`7").coloured(before).literal(*path).coloured(after);
}

ConsoleText unmappedDriveHint(const std::string& name) {
  // Only a name that starts with a drive has no host path.
  const char letter = name.empty() ? 'C' : static_cast<char>(std::toupper(static_cast<unsigned char>(name.front())));
  const std::string drive(1, letter);
  return ConsoleText("`7drive " + drive + ": is not mapped: set WEBTALLY_DRIVE_" + drive +
                     " to the directory that holds drive " + drive);
}

void writeProblem(Console& console, const ConsoleText& message, const ConsoleText& hint, int lineEnds) {
  writeColoured(console, message, 1);
  writeColoured(console, "`7  ", 0);
  writeColoured(console, hint, std::max(lineEnds, 1));
}

}  // namespace webtally
