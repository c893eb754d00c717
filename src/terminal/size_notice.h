#pragma once

#include <string>

namespace webtally {

// The one line shown in place of a full-screen session on a terminal of
// `columns` x `rows`, smaller than the `neededColumns` x `neededRows` the
// session draws on: the longest of a few wordings, from a whole sentence
// down to "80x24", that fits in `columns`, and when none does the shortest
// cut to them. Plain ASCII.
std::string smallTerminalNotice(int columns, int rows, int neededColumns, int neededRows);

// Whether a terminal of `columns` x `rows` holds a session that needs
// `neededColumns` x `neededRows`. A size of 0 (a terminal that does not
// tell it) counts as large enough.
bool holdsFullScreen(int columns, int rows, int neededColumns, int neededRows);

}  // namespace webtally
