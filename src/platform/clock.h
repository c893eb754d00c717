#pragma once

namespace webtally {

struct LocalDate {
  int year = 1970;
  int month = 1;
  int day = 1;
};

// Today's date in the machine's local time.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual LocalDate today() const = 0;
};

}  // namespace webtally
