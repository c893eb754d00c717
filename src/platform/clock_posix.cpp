#include <ctime>

#include "platform/clock_posix.h"

namespace webtally {

LocalDate SystemClock::today() const {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  // Without a local time (no zone data at all) the UTC date is the best guess.
  if (::localtime_r(&now, &local) == nullptr) ::gmtime_r(&now, &local);
  return LocalDate{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

}  // namespace webtally
