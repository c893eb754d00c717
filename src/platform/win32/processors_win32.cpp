#include <bit>
#include <thread>

#include <windows.h>

#include "platform/processors.h"

namespace webtally {

unsigned usableProcessors() {
  // A process started with an affinity (start /affinity) gets no more
  // threads than it can run at once.
  DWORD_PTR process = 0;
  DWORD_PTR system = 0;
  if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) != 0 && process != 0) {
    return static_cast<unsigned>(std::popcount(static_cast<unsigned long long>(process)));
  }
  const unsigned machine = std::thread::hardware_concurrency();
  return machine > 0 ? machine : 1;
}

}  // namespace webtally
