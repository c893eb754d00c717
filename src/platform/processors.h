#pragma once

namespace webtally {

// How many processors this process may run on: those its affinity allows
// where the system tells, else those of the machine; at least 1.
unsigned usableProcessors();

}  // namespace webtally
