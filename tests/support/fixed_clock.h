#pragma once

#include "platform/clock.h"

namespace webtally {

// A clock that always answers the same date and time of day, for tests.
class FixedClock : public Clock {
 public:
  explicit FixedClock(LocalDate date, LocalTime time = {}) : date_(date), time_(time) {}
  LocalDate today() const override { return date_; }
  LocalMoment now() const override { return {date_, time_}; }
  // A machine on UTC unless set otherwise.
  int utcOffsetAt(std::int64_t) const override { return offsetSeconds_; }
  void setZoneOffset(int offsetSeconds) { offsetSeconds_ = offsetSeconds; }
  void set(LocalDate date) { date_ = date; }
  void set(LocalDate date, LocalTime time) {
    date_ = date;
    time_ = time;
  }

 private:
  LocalDate date_;
  LocalTime time_;
  int offsetSeconds_ = 0;
};

}  // namespace webtally
