#include "colour/path_hint.h"

#include <algorithm>
#include <optional>

#include "base/dos_path.h"
#include "colour/colour_writer.h"

namespace webtally {

ConsoleText pathHint(FileSystem& fs, const std::string& name, std::string_view before, std::string_view after) {
  const std::optional<std::string> path = fs.hostPath(name);
  if (!path) return unmappedDriveHint(name);
  return ConsoleText("`7").coloured(before).host(*path).coloured(after);
}

ConsoleText unmappedDriveHint(const std::string& name) { return ConsoleText("`7" + unmappedDriveAdvice(name)); }

void writeProblem(Console& console, const ConsoleText& message, const ConsoleText& hint, int lineEnds) {
  writeColoured(console, message, 1);
  writeColoured(console, "`7  ", 0);
  writeColoured(console, hint, std::max(lineEnds, 1));
}

void warnOfOwnershipLost(Console& console, const std::string& name, const std::string& lost) {
  const Problem warning = ownershipLostWarning(name, lost);
  writeProblem(console, warning.text, warning.hint);
}

// The file is replaced all the same: a page that is up to date but read by
// nobody is put right with one command, a page left old is not seen.
Problem ownershipLostWarning(const std::string& name, const std::string& lost) {
  return {.text = ConsoleText("`$warning: ").literal(name).coloured(": ").literal(lost).coloured("`7"),
          .hint = ConsoleText("`7run webtally as root, or as the file's owner and a member of its group, to keep "
                              "them; or set them again with chown or chgrp")};
}

void reportFailure(Console& console, const Failure& failure, bool atLineStart) {
  const Problem& problem = failure.problem;
  // The I/O report is one literal piece: a file name in it may hold
  // characters that look like colour codes, or control characters.
  if (failure.ioReport && !atLineStart) console.lineEnd();
  ConsoleText message;
  if (!failure.ioReport) message.coloured("`@");
  message.append(problem.text);
  if (!failure.ioReport) message.coloured("`7 ");
  const int lineEnds = failure.ioReport ? 1 : failure.lineEnds;
  if (problem.hint.pieces().empty()) {
    writeColoured(console, message, lineEnds);
  } else {
    writeProblem(console, message, problem.hint, lineEnds);
  }
}

}  // namespace webtally
