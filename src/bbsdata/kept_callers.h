#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "bbsdata/bbs_layouts.h"

namespace webtally {

// The name of the file in which webtally keeps the calls it has seen on a
// board that empties LASTON.DAT every night: LASTON.DAT records, oldest
// first. It is the program's own state, kept in the user's state directory
// (see keptCallersName in run/kept_callers_place.h), never with the pages.
inline constexpr const char* kKeptCallersFileName = "webtally-callers.dat";

// The fewest calls kept, whatever the last callers length.
inline constexpr std::size_t kKeptCallersAtLeast = 100;

// The logoff time of a kept call that was on line when it was last seen
// and is gone from LASTON.DAT since: when it ended is not known. Written
// into the kept file as such, so that the call is never shown on line
// again.
inline constexpr std::int32_t kUnknownLogoff = -1;

// How many calls are kept for a last callers length of `listLength`:
// max(100, listLength).
std::size_t keptCallersLimit(std::int16_t listLength);

// Whether `record` could have been written by the BBS as a call: its texts
// fit their fields and it has a logon time. A kept record that does not is
// left out.
bool callMakesSense(RecordBytes record, const LastCallerLayout& layout);

// Cuts every text of the whole records in `bytes` that is longer than its
// field to the field's room, as the BBS would have stored it; the number
// of records changed.
std::size_t cutTextsToFit(std::span<std::uint8_t> bytes, const LastCallerLayout& layout);

// Leaves out of `bytes` (whole records) every record that makes no sense
// as a call (see callMakesSense); the number left out.
std::size_t leaveOutNonsense(std::vector<std::uint8_t>& bytes, const LastCallerLayout& layout);

// Whether the node file shows the user numbered `user` on node `node`:
// the other sign, besides LASTON.DAT, that a caller is still on.
using OnNode = std::function<bool(std::int32_t node, std::int32_t user)>;

// What a merge takes today's records for.
enum class TodayIs {
  // LASTON.DAT as it stands: a kept call with a logoff time of 0 (on line
  // when it was kept) that is not in it any more is over, and gets
  // kUnknownLogoff where a logoff time of 0 means on line, unless the
  // node file still shows its caller on its node.
  theBoard,
  // Other kept calls (a file of an earlier place taken in): nothing is
  // concluded from what they lack.
  moreKeptCalls,
};

// The kept calls `kept` with today's LASTON.DAT records `today` merged in,
// both whole records of the layout, oldest first; at most the last `limit`
// of the result are returned. Takes time n log n in the records given,
// and a few bytes of memory for each beyond the records themselves.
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
                                       const BbsLayouts& layouts, std::size_t limit,
                                       TodayIs todayIs = TodayIs::theBoard, const OnNode& onNode = {});

}  // namespace webtally
