/*
 * Reads WEBTALLY_LAYOUT both to choose the layouts and to word the complaint about it; an unset
 * variable counts as empty text in both.
 */
#include "run/board_layouts.h"

#include <string>

namespace webtally {

LayoutChoice chooseBoardLayouts(const Environment& env, std::uint64_t systemFileSize) {
  return chooseLayouts(env.get("WEBTALLY_LAYOUT").value_or(""), systemFileSize);
}

void appendUnknownLayout(ConsoleText& into, const Environment& env) {
  into.coloured("WEBTALLY_LAYOUT is \"")
      .literal(env.get("WEBTALLY_LAYOUT").value_or(""))
      .coloured("\": use " + boardVersionNames());
}

}  // namespace webtally
