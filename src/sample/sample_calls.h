#pragma once

// The sample's last callers (LASTON.DAT): calls back to back up to
// shortly before the sample's moment, the handcrafted ones last of all
// in the plain sample.

#include <cstdint>

#include "bbsdata/bbs_layouts.h"
#include "sample/sample_plan.h"
#include "sample/sample_records.h"

namespace webtally {

// The number of the first call; the others count up from it.
inline constexpr std::int32_t kFirstCallNumber = 41873;

// How many calls are handcrafted.
std::uint32_t handcraftedCallCount();

// Call record `index` of a sample of the given sizes; the caller is one of
// its users, whose index the user number is. Precondition: index <
// sizes.callers.
CallValues sampleCall(const SampleMoment& moment, const SampleSizes& sizes, std::uint32_t index);

// The call whose caller is still on, in files where a logoff time of 0
// says so (BbsLayouts::zeroLogoffIsOnline): the last handcrafted one, the
// most recent call of the plain sample.
inline constexpr std::uint32_t kCallStillOn = 17;

// Call record `index` as files of `layouts` hold it: as above, but with the
// caller's record in USERS.DAT as the user number (userRecordOf), and no
// logoff time for a caller still on where the files can say so.
CallValues sampleCall(const SampleMoment& moment, const SampleSizes& sizes, std::uint32_t index,
                      const BbsLayouts& layouts);

}  // namespace webtally
