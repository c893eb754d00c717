#pragma once

// The sample's daily history (HISTORY.DAT): one record per day up to the
// day before the sample's moment, busy at weekends and quiet mid-week.

#include <cstdint>

#include "sample/sample_plan.h"
#include "sample/sample_records.h"

namespace webtally {

// Day record `index` of a sample of the given sizes; the last record is
// yesterday's. Precondition: index < sizes.days.
DayValues sampleDay(const SampleMoment& moment, const SampleSizes& sizes, std::uint32_t index);

}  // namespace webtally
