#include <algorithm>
#include <ctime>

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

int SystemClock::utcOffsetAt(std::int64_t wallSeconds) const {
  // The wall time's fields, read back by mktime in the local zone: the
  // difference is the zone's offset then. mktime settles daylight saving
  // itself (tm_isdst -1) and reads TZ as the C library does.
  const auto wall = static_cast<std::time_t>(wallSeconds);
  std::tm fields{};
  if (::gmtime_r(&wall, &fields) == nullptr) return 0;
  fields.tm_isdst = -1;
  // mktime's -1 is also a valid moment; a tm_yday it filled in tells.
  fields.tm_yday = -1;
  const std::time_t utc = std::mktime(&fields);
  if (fields.tm_yday < 0) return 0;
  return static_cast<int>(wallSeconds - static_cast<std::int64_t>(utc));
}

}  // namespace webtally
