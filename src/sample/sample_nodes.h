#pragma once

// The sample's nodes (MULTNODE.DAT) at the sample's moment: the first four
// show a caller, an empty node, an invisible sysop and a new user; of the
// nodes after them every third is in use.

#include <cstdint>

#include "sample/sample_plan.h"
#include "sample/sample_records.h"

namespace webtally {

// Node record `index` (node index + 1) of a sample of the given sizes.
NodeValues sampleNode(const SampleMoment& moment, const SampleSizes& sizes, std::uint32_t index);

// Node record `index` as files of `layouts` hold it: as above, but with
// the caller's record in USERS.DAT as the node's user (userRecordOf).
NodeValues sampleNode(const SampleMoment& moment, const SampleSizes& sizes, std::uint32_t index,
                      const BbsLayouts& layouts);

}  // namespace webtally
