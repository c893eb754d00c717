#pragma once

// The sample's system record (RENEGADE.DAT): the board's name and sysop,
// the directories of the data files, and totals that agree with the data
// files' sizes.

#include "sample/sample_plan.h"
#include "sample/sample_records.h"

namespace webtally {

// The data directories are BBS\DATA\ and BBS\NODES\, relative to the
// sample's own directory, where webtally runs.
SystemValues sampleSystem(const SampleSizes& sizes);

}  // namespace webtally
