#pragma once

#include "platform/clock.h"

namespace webtally {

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
