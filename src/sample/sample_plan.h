#pragma once

// What a sample BBS is made of: the number of records in each data file
// and the moment all its dates and times are counted back from.

#include <chrono>
#include <cstdint>

#include "platform/clock.h"

namespace webtally {

// Record counts of the data files. The handcrafted records come first;
// a larger count is filled up with generated records, a smaller one keeps
// only the first records.
struct SampleSizes {
  std::uint32_t users;
  std::uint32_t callers;
  std::uint32_t days;
  std::uint32_t bbses;
  std::uint32_t nodes;
};

// The moment a sample is made for, on the BBS's local wall clock: the
// history ends the day before, the last calls shortly before it.
struct SampleMoment {
  std::chrono::sys_days today;
  std::chrono::seconds timeOfDay{0};
};

// Today and the current time of day on `clock`.
SampleMoment currentMoment(const Clock& clock);
// The given day at a fixed evening hour, for reproducible samples.
SampleMoment fixedMoment(std::chrono::sys_days today);

// The moment in seconds since 1970, as Renegade counts its local times.
std::int64_t momentSeconds(const SampleMoment& moment);

}  // namespace webtally
