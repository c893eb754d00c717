#include <algorithm>
#include <ctime>

#include "platform/system_clock.h"

namespace webtally {

LocalDate SystemClock::today() const { return now().date; }

LocalMoment SystemClock::now() const {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  // Without a local time (no zone data at all) the UTC time is the best guess.
  if (::localtime_r(&now, &local) == nullptr) ::gmtime_r(&now, &local);
  // A leap second (60) reads as the last ordinary second of its minute.
  return LocalMoment{LocalDate{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday},
                     LocalTime{local.tm_hour, local.tm_min, std::min(local.tm_sec, 59)}};
}

}  // namespace webtally
