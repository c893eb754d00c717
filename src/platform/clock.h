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

// A clock that always answers the same date, for tests.
class FixedClock : public Clock {
 public:
  explicit FixedClock(LocalDate date) : date_(date) {}
  LocalDate today() const override { return date_; }
  void set(LocalDate date) { date_ = date; }

 private:
  LocalDate date_;
};

}  // namespace webtally
