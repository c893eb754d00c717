#pragma once

#include "platform/clock.h"

namespace webtally {

// The machine's clock, read in local time.
class SystemClock : public Clock {
 public:
  LocalDate today() const override;
  LocalMoment now() const override;
  int utcOffsetAt(std::int64_t wallSeconds) const override;
};

}  // namespace webtally
