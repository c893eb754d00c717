#include <cstdint>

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

namespace {

// 100-nanosecond steps from 1601-01-01 to 1970-01-01, and in a second.
constexpr std::int64_t kEpochSteps = 116444736000000000;
constexpr std::int64_t kStepsPerSecond = 10000000;

}  // namespace

int SystemClock::utcOffsetAt(std::int64_t wallSeconds) const {
  // The wall time as the zone's local time, turned into UTC by Windows
  // with the zone's daylight-saving rules for that year.
  const std::int64_t steps = wallSeconds * kStepsPerSecond + kEpochSteps;
  if (steps < 0) return 0;
  ULARGE_INTEGER value{};
  value.QuadPart = static_cast<ULONGLONG>(steps);
  const FILETIME wallFile{value.LowPart, value.HighPart};
  SYSTEMTIME local{};
  SYSTEMTIME utc{};
  FILETIME utcFile{};
  if (!::FileTimeToSystemTime(&wallFile, &local) || !::TzSpecificLocalTimeToSystemTime(nullptr, &local, &utc) ||
      !::SystemTimeToFileTime(&utc, &utcFile)) {
    return 0;
  }
  value.LowPart = utcFile.dwLowDateTime;
  value.HighPart = utcFile.dwHighDateTime;
  return static_cast<int>((steps - static_cast<std::int64_t>(value.QuadPart)) / kStepsPerSecond);
}

}  // namespace webtally
