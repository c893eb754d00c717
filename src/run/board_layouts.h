#pragma once

#include <cstdint>

#include "base/console_text.h"
#include "bbsdata/bbs_layouts.h"
#include "platform/environment.h"

namespace webtally {

// The layouts of the board whose RENEGADE.DAT has `systemFileSize` bytes:
// those of the version WEBTALLY_LAYOUT names, if set, else by the size (see
// chooseLayouts).
LayoutChoice chooseBoardLayouts(const Environment& env, std::uint64_t systemFileSize);

// Appends what is wrong with a WEBTALLY_LAYOUT that names no version
// ("WEBTALLY_LAYOUT is "1.40": use y2k or 1.19"), its value as it stands.
void appendUnknownLayout(ConsoleText& into, const Environment& env);

}  // namespace webtally
