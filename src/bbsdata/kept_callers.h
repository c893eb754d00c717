#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "bbsdata/bbs_layouts.h"

namespace webtally {

// The file, beside webtally.cfg, in which webtally keeps the calls it has
// seen on a board that empties LASTON.DAT every night: LASTON.DAT records,
// oldest first. It is the program's own state, so it never goes with the
// pages.
inline constexpr const char* kKeptCallersFileName = "webtally-callers.dat";

// The fewest calls kept, whatever the last callers length: a sysop who
// lengthens the list later still finds calls to fill it.
inline constexpr std::size_t kKeptCallersAtLeast = 100;

// How many calls are kept for a last callers length of `listLength`: enough
// for the list, and never fewer than kKeptCallersAtLeast.
std::size_t keptCallersLimit(std::int16_t listLength);

// Whether `bytes` holds whole records of the layout, each of which could
// have been written by the BBS: its texts fit their fields. A kept file
// that does not is set aside instead of being listed.
bool keptCallersMakeSense(std::span<const std::uint8_t> bytes, const LastCallerLayout& layout);

// The kept calls `kept` with today's LASTON.DAT records `today` merged in,
// both whole records of the layout, oldest first; at most the last `limit`
// of the result are returned.
//
// A call of `today` is the same call as a kept one when node, user number
// and logon time agree; each kept call stands for one call of `today` at
// most. The call of `today` then takes the kept one's place, unless it is
// the older state of the call (an earlier logoff time, or a lower call
// number). A call of `today` not kept yet goes after the place of the
// call of `today` before it, or, before the first one that is kept,
// before that one; when none is kept, all of `today` goes at the end.
// So a board's list grows at its end, and calls that were dropped as the
// oldest stay dropped.
std::vector<std::uint8_t> mergeCallers(std::span<const std::uint8_t> kept, std::span<const std::uint8_t> today,
                                       const LastCallerLayout& layout, std::size_t limit);

}  // namespace webtally
