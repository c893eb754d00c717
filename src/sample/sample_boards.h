#pragma once

// The sample's list of other BBSes (BBSLIST.DAT or BBSLIST.BBS): eight
// handcrafted boards, then generated ones.

#include <cstdint>
#include <vector>

#include "sample/sample_records.h"

namespace webtally {

// How many boards are handcrafted.
std::uint32_t handcraftedBbsCount();

// Board record `index`.
BbsValues sampleBbs(std::uint32_t index);

// The boards 0 to count - 1 in the order of their names, byte by byte,
// except that board 0, the first entered, comes first whatever its name:
// a list of linked records is read from its first record on.
std::vector<std::uint32_t> bbsNameOrder(std::uint32_t count);

}  // namespace webtally
