#pragma once

#include <cstdint>

namespace webtally {

struct LocalDate {
  int year = 1970;
  int month = 1;
  int day = 1;
};

// A time of day: hour 0..23, minute 0..59, second 0..59.
struct LocalTime {
  int hour = 0;
  int minute = 0;
  int second = 0;
};

// A date and a time of day read together.
struct LocalMoment {
  LocalDate date;
  LocalTime time;
};

// The date and time in the machine's local time.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual LocalDate today() const = 0;
  // Today and the time of day from one reading of the clock, so that the
  // two agree even around midnight.
  virtual LocalMoment now() const = 0;
  // How many seconds the machine's zone is ahead of UTC at the moment its
  // clock shows `wallSeconds` (seconds since 1970-01-01 00:00:00 counted on
  // that clock), with daylight saving as the zone's rules have it then; 0
  // where the system knows no zone.
  virtual int utcOffsetAt(std::int64_t wallSeconds) const = 0;
};

}  // namespace webtally
