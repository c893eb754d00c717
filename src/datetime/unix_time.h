#pragma once

#include <chrono>
#include <cstdint>

namespace webtally {

// A calendar day: year (1901..2038 for the 32-bit range), month 1..12,
// day 1..31.
struct CalendarDay {
  int year;
  int month;
  int day;
};

// The calendar day of `t` seconds since 1970-01-01 00:00:00, with no
// time-zone shift. Years divisible by 4 are leap years, which is exact over
// the whole signed 32-bit range (1901-12-13 20:45:52 to 2038-01-19 03:14:07).
CalendarDay dayOf(std::int32_t t);

// The calendar day of `t` shifted by `offsetHours` hours (computed without
// overflow): the day that timeOfDay's time belongs to.
CalendarDay shiftedDayOf(std::int32_t t, int offsetHours);

struct TimeOfDay {
  int hour;    // 0..23
  int minute;  // 0..59

  friend bool operator==(const TimeOfDay&, const TimeOfDay&) = default;
};

// The time of day of `t` shifted by `offsetHours` hours (t + offsetHours *
// 3600, computed without overflow). A shifted value before 1970 counts back
// from midnight into the previous day: -60 gives 23:59.
TimeOfDay timeOfDay(std::int32_t t, int offsetHours);

// Seconds from 1970-01-01 00:00:00 to the start of `day` (negative before
// 1970), for days of any year.
std::int64_t dayStart(std::chrono::sys_days day);

// `t` seconds since 1970 as a stored 32-bit time; moments outside the
// 32-bit range are pinned to its first or last second.
std::int32_t storedTime(std::int64_t t);

}  // namespace webtally
