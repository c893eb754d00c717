#include "datetime/unix_time.h"

#include <algorithm>
#include <array>
#include <limits>

namespace webtally {
namespace {

constexpr std::int64_t kDay = 86400;
constexpr std::int64_t kHour = 3600;
constexpr std::int64_t kMinute = 60;

// A day of the 1461-day cycle that starts on 1 March of a year divisible
// by 4: its date, the year given as years after the cycle's first.
struct CycleDay {
  std::uint8_t years;
  std::uint8_t month;
  std::uint8_t day;
};

// Counting from 1 March, so that a leap day ends its year.
constexpr std::array<CycleDay, 1461> kCycleDays = [] {
  std::array<CycleDay, 1461> table{};
  for (std::uint32_t dayOfCycle = 0; dayOfCycle < 1461; ++dayOfCycle) {
    const std::uint32_t yearOfCycle = (dayOfCycle - dayOfCycle / 1460) / 365;  // 0..3
    const std::uint32_t dayOfYear = dayOfCycle - 365 * yearOfCycle;            // 0..365
    const std::uint32_t monthFromMarch = (5 * dayOfYear + 2) / 153;            // 0..11
    const std::uint32_t month = monthFromMarch < 10 ? monthFromMarch + 3 : monthFromMarch - 9;
    table[dayOfCycle] =
        CycleDay{static_cast<std::uint8_t>(yearOfCycle + (month <= 2 ? 1 : 0)), static_cast<std::uint8_t>(month),
                 static_cast<std::uint8_t>(dayOfYear - (153 * monthFromMarch + 2) / 5 + 1)};
  }
  return table;
}();

CalendarDay dayOfSeconds(std::int64_t t) {
  // Whole days, rounding towards the past so that moments before 1970 land
  // on the day they belong to: shifted by 25,000 days (more than the 32-bit
  // range reaches back) the count is positive, and unsigned division by a
  // constant is a multiplication.
  constexpr std::uint64_t kShift = 25000;
  const auto days = static_cast<std::uint32_t>((static_cast<std::uint64_t>(t + kShift * kDay)) / kDay);
  // Every year divisible by 4 is a leap year (exact from 1901 to 2099),
  // so the calendar repeats every 1461 days: the day of the cycle is looked
  // up in a table of them, instead of worked out by a chain of multiplies.
  // 1970-01-01 is day 719483 after 0000-03-01, where a cycle starts.
  const std::uint32_t fromEpoch = days - static_cast<std::uint32_t>(kShift) + 719483;
  const std::uint32_t cycle = fromEpoch / 1461;
  const CycleDay& day = kCycleDays[fromEpoch - cycle * 1461];
  return CalendarDay{static_cast<int>(cycle * 4 + day.years), day.month, day.day};
}

}  // namespace

CalendarDay dayOf(std::int32_t t) { return dayOfSeconds(t); }

// Within the 32-bit range and a day on either side of it, which the 25,000
// days of dayOfSeconds's shift cover.
CalendarDay shiftedDayOf(std::int32_t t, int offsetHours) {
  return dayOfSeconds(std::int64_t{t} + std::int64_t{offsetHours} * kHour);
}

TimeOfDay timeOfDay(std::int32_t t, int offsetHours) {
  const std::int64_t shifted = std::int64_t{t} + std::int64_t{offsetHours} * kHour;
  // Floor modulo: C++ % keeps the dividend's sign, which would give
  // negative hours for moments before 1970.
  std::int64_t s = shifted % kDay;
  if (s < 0) s += kDay;
  return TimeOfDay{static_cast<int>(s / kHour), static_cast<int>((s % kHour) / kMinute)};
}

std::int64_t dayStart(std::chrono::sys_days day) {
  return std::chrono::duration_cast<std::chrono::seconds>(day.time_since_epoch()).count();
}

std::int32_t storedTime(std::int64_t t) {
  return static_cast<std::int32_t>(
      std::clamp<std::int64_t>(t, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

}  // namespace webtally
