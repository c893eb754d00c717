#include <windows.h>

#include "platform/system_clock.h"

namespace webtally {

LocalDate SystemClock::today() const { return now().date; }

LocalMoment SystemClock::now() const {
  // One reading gives the date and the time together, so they agree at
  // midnight. Windows keeps the local zone itself; it has no leap seconds.
  SYSTEMTIME local{};
  ::GetLocalTime(&local);
  return LocalMoment{LocalDate{local.wYear, local.wMonth, local.wDay},
                     LocalTime{local.wHour, local.wMinute, local.wSecond}};
}

}  // namespace webtally
