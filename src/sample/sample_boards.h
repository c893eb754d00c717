#pragma once

// The sample's list of other BBSes (BBSLIST.DAT): eight handcrafted
// boards, then generated ones.

#include <cstdint>

#include "sample/sample_records.h"

namespace webtally {

// How many boards are handcrafted.
std::uint32_t handcraftedBbsCount();

// Board record `index`.
BbsValues sampleBbs(std::uint32_t index);

}  // namespace webtally
