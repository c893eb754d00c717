#include <algorithm>
#include <ctime>
#include <optional>

#include "platform/system_clock.h"

namespace webtally {

LocalDate SystemClock::today() const { return now().date; }

LocalMoment SystemClock::now() const {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  // Without a local time (no zone data at all) the UTC time is the best guess.
  if (::localtime_r(&now, &local) == nullptr) ::gmtime_r(&now, &local);
  // A leap second (60) reads as the last ordinary second of its minute.
  return LocalMoment{LocalDate{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday},
                     LocalTime{local.tm_hour, local.tm_min, std::min(local.tm_sec, 59)}};
}

namespace {

// The zone's offset east of UTC at the moment `utc`; nothing where the
// system knows no local time for it.
std::optional<int> offsetAtMoment(std::int64_t utc) {
  const auto moment = static_cast<std::time_t>(utc);
  std::tm local{};
  if (::localtime_r(&moment, &local) == nullptr) return std::nullopt;
  return static_cast<int>(local.tm_gmtoff);
}

}  // namespace

int SystemClock::utcOffsetAt(std::int64_t wallSeconds) const {
  // Not mktime with daylight saving left to it (tm_isdst -1): for a wall
  // time the clock shows twice, when it is put back, glibc's mktime answers
  // from what it was asked before, so that the same record came out with
  // either offset depending on the records before it (and on the threads
  // that made them). Instead: the offsets in force a day before and a day
  // after (a zone's offset is at most 14 hours, so these bracket any change
  // near the wall time), and the first of them, the larger first (the
  // earlier moment), under which the moment read back shows that wall
  // time. A wall time shown twice is so read as the first time; one the
  // clock skips, when it is put forward, is read with the offset before.
  const std::optional<int> before = offsetAtMoment(wallSeconds - 86400);
  const std::optional<int> after = offsetAtMoment(wallSeconds + 86400);
  if (!before || !after) return 0;
  const int first = std::max(*before, *after);
  const int second = std::min(*before, *after);
  for (const int offset : {first, second}) {
    if (offsetAtMoment(wallSeconds - offset) == offset) return offset;
  }
  return *before;
}

}  // namespace webtally
