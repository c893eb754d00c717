#pragma once

#include "pages/row_workers.h"
#include "platform/environment.h"

namespace webtally {

// The variable that sets how many threads render a large page's rows.
inline constexpr const char* kThreadsVariable = "WEBTALLY_THREADS";

// How a run shares out the rows of its pages: as many threads as
// WEBTALLY_THREADS says where it holds a whole number from 1 on (1: the
// run's own thread alone), else one per processor the process may use
// (`processors`).
RowSharing rowSharingOf(const Environment& env, unsigned processors);

}  // namespace webtally
