#pragma once

#include "platform/clock.h"
#include "platform/environment.h"

namespace webtally {

// The environment of this process.
class ProcessEnvironment : public Environment {
 public:
  std::optional<std::string> get(const std::string& name) const override;
};

// The machine's clock, read in local time.
class SystemClock : public Clock {
 public:
  LocalDate today() const override;
};

}  // namespace webtally
