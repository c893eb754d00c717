#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/clock.h"
#include "platform/environment.h"

namespace webtally {

// The environment variable that names the zone the board's clock keeps.
inline constexpr std::string_view kBoardZoneVariable = "WEBTALLY_BOARD_ZONE";

// The zone the board's clock keeps. Renegade stores moments as its clock
// shows them, so a stored moment is a wall-clock time of this zone.
class BoardZone {
 public:
  // UTC.
  BoardZone() = default;
  // A zone `offsetSeconds` ahead of UTC all year.
  explicit BoardZone(int offsetSeconds) : fixedSeconds_(offsetSeconds) {}
  // The machine's own zone, as `clock` keeps it (daylight saving included).
  explicit BoardZone(const Clock& clock) : system_(&clock) {}

  // Seconds the board's clock is ahead of UTC when it shows `stored`.
  int offsetAt(std::int32_t stored) const;

 private:
  // The machine's offsets at the first and the last second of a day of
  // its clock: where they agree, they are the whole day's (a zone changes
  // its offset at most once a day), and each question to the system costs
  // it a look at its zone data.
  struct DayOffsets {
    int first;
    int last;
  };

  // The days asked for last, one for each slot of day number modulo its
  // size, in front of the map of every day asked for: a feed asks for a
  // million moments, most of them on days asked for before, and a slot
  // costs less to look at than the map.
  struct RecentDay {
    std::int64_t start = -1;  // no day: a day's start is a multiple of 86400
    DayOffsets offsets = {0, 0};
  };
  static constexpr std::size_t kRecentDays = 1024;

  DayOffsets dayOf(std::int64_t start) const;

  int fixedSeconds_ = 0;
  const Clock* system_ = nullptr;
  mutable std::unordered_map<std::int64_t, DayOffsets> days_;
  mutable std::vector<RecentDay> recent_;
};

// The seconds east of UTC of a zone text: "UTC" (any letter case), or a
// sign with hours and minutes, "+01:00", "-05:00", "+0530" or "+01" (hours
// up to 23, minutes up to 59). Nothing for any other text.
std::optional<int> readZoneOffset(std::string_view text);

// Which zone the board's clock keeps, and why not the one asked for.
struct BoardZoneChoice {
  BoardZone zone = {};
  // WEBTALLY_BOARD_ZONE's value where it names no zone; nothing when it
  // is unset or read.
  std::optional<std::string> unreadValue = {};
};

// The zone named by WEBTALLY_BOARD_ZONE where it is set and not empty.
// Otherwise UTC where TZ shifts the times shown (see zoneOffsetHours): the
// shift of a TZ value is its zone's offset from UTC, which moves the right
// hours only from a clock kept on UTC (and the C library takes such a TZ
// for the machine's zone as well, which would count the shift twice).
// Otherwise the machine's zone, `clock`'s. A value that names no zone is a
// problem and leaves the choice to the rules after it.
BoardZoneChoice boardZoneOf(const Environment& env, const Clock& clock);

}  // namespace webtally
