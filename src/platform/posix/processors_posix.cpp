#include <thread>

#include <sched.h>

#include "platform/processors.h"

namespace webtally {

unsigned usableProcessors() {
#if defined(__linux__)
  // A process pinned to some cores (taskset, a container's cpuset) gets
  // no more threads than it can run at once.
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof(set), &set) == 0) {
    const int count = CPU_COUNT(&set);
    if (count > 0) return static_cast<unsigned>(count);
  }
#endif
  const unsigned machine = std::thread::hardware_concurrency();
  return machine > 0 ? machine : 1;
}

}  // namespace webtally
