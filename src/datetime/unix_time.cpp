#include "datetime/unix_time.h"

#include <array>
#include <cstddef>

namespace webtally {
namespace {

constexpr std::int64_t kDay = 86400;
constexpr std::int64_t kHour = 3600;
constexpr std::int64_t kMinute = 60;

// No century rule: within 1901..2038 only 2000 is a century year, and it is
// a leap year anyway.
bool isLeapYear(int year) { return year % 4 == 0; }

std::int64_t yearSeconds(int year) { return (isLeapYear(year) ? 366 : 365) * kDay; }

std::int64_t monthSeconds(int year, int month) {
  constexpr std::array<int, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const int days = (month == 2 && isLeapYear(year)) ? 29 : kDays[static_cast<std::size_t>(month - 1)];
  return days * kDay;
}

}  // namespace

CalendarDate unpackDate(std::int32_t t) {
  // 64-bit arithmetic so that adding a year to the most negative value, or
  // comparing near the top of the range, cannot overflow.
  std::int64_t s = t;
  int year = 1970;
  while (s < 0) {
    --year;
    s += yearSeconds(year);
  }
  while (s >= yearSeconds(year)) {
    s -= yearSeconds(year);
    ++year;
  }
  int month = 1;
  while (s >= monthSeconds(year, month)) {
    s -= monthSeconds(year, month);
    ++month;
  }
  CalendarDate date{};
  date.year = year;
  date.month = month;
  date.day = static_cast<int>(s / kDay) + 1;
  s %= kDay;
  date.hour = static_cast<int>(s / kHour);
  s %= kHour;
  date.minute = static_cast<int>(s / kMinute);
  date.second = static_cast<int>(s % kMinute);
  return date;
}

TimeOfDay timeOfDay(std::int32_t t, int offsetHours) {
  const std::int64_t shifted = std::int64_t{t} + std::int64_t{offsetHours} * kHour;
  // Floor modulo: C++ % keeps the dividend's sign, which would give
  // negative hours for moments before 1970.
  std::int64_t s = shifted % kDay;
  if (s < 0) s += kDay;
  return TimeOfDay{static_cast<int>(s / kHour), static_cast<int>((s % kHour) / kMinute)};
}

}  // namespace webtally
