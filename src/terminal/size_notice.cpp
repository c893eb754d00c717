/*
 * Decides whether a terminal is large enough for a full-screen session, and words the line to show
 * when it is not.
 */
#include "terminal/size_notice.h"

#include <cstddef>
#include <vector>

namespace webtally {

std::string smallTerminalNotice(int columns, int rows, int neededColumns, int neededRows) {
  const std::string needed = std::to_string(neededColumns) + "x" + std::to_string(neededRows);
  const std::string has = std::to_string(columns) + "x" + std::to_string(rows);
  // Longest first; the sysop is told what to do as long as there is room.
  const std::vector<std::string> wordings = {
      "the settings editor needs " + needed + " and this terminal has " + has + ": make it larger",
      "the settings editor needs " + needed + ", this terminal has " + has,
      "needs " + needed + ", has " + has,
      "needs " + needed,
      needed,
  };
  // A negative width converted directly to size_t would become huge and let the longest wording
  // through.
  const std::size_t room = columns > 0 ? static_cast<std::size_t>(columns) : 0;
  for (const std::string& wording : wordings) {
    if (wording.size() <= room) return wording;
  }
  // Cuts the bare size: "80x24" in 3 columns becomes "80x", and without any room the result is
  // empty.
  return wordings.back().substr(0, room);
}

bool holdsFullScreen(int columns, int rows, int neededColumns, int neededRows) {
  if (columns == 0 || rows == 0) return true;
  return columns >= neededColumns && rows >= neededRows;
}

}  // namespace webtally
