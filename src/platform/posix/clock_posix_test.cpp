#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/system_clock.h"

namespace webtally {
namespace {

// Sets TZ for the test and puts the one before back.
class ZoneForTest {
 public:
  explicit ZoneForTest(const char* zone) {
    if (const char* was = std::getenv("TZ")) before_ = was;
    ::setenv("TZ", zone, 1);
    ::tzset();
  }
  ~ZoneForTest() {
    if (before_) {
      ::setenv("TZ", before_->c_str(), 1);
    } else {
      ::unsetenv("TZ");
    }
    ::tzset();
  }
  ZoneForTest(const ZoneForTest&) = delete;
  ZoneForTest& operator=(const ZoneForTest&) = delete;

 private:
  std::optional<std::string> before_;
};

// Wall seconds of a date and time on the board's clock.
std::int64_t wall(int year, int month, int day, int hour, int minute) {
  std::tm fields{};
  fields.tm_year = year - 1900;
  fields.tm_mon = month - 1;
  fields.tm_mday = day;
  fields.tm_hour = hour;
  fields.tm_min = minute;
  return static_cast<std::int64_t>(::timegm(&fields));
}

TEST(SystemClockPosix, OffsetsOfAZoneWithDaylightSavingAnswerTheSameWhateverWasAskedBefore) {
  // Central European time: summer time from 2026-03-29 02:00 (the clock
  // skips to 03:00) to 2026-10-25 03:00 (the clock goes back to 02:00, so
  // 02:00 to 02:59 is shown twice).
  const ZoneForTest zone("CET-1CEST,M3.5.0,M10.5.0/3");
  struct Case {
    const char* name;
    std::int64_t wallSeconds;
    int offset;
  };
  const std::vector<Case> cases = {
      {"winter", wall(2026, 1, 15, 12, 0), 3600},
      {"summer", wall(2026, 7, 15, 12, 0), 7200},
      {"the last minute before the clock skips", wall(2026, 3, 29, 1, 59), 3600},
      {"a minute the clock skips: the offset before", wall(2026, 3, 29, 2, 30), 3600},
      {"the first minute after the skip", wall(2026, 3, 29, 3, 0), 7200},
      {"a minute shown twice: the first time", wall(2026, 10, 25, 2, 30), 7200},
      {"the first minute after it", wall(2026, 10, 25, 3, 0), 3600},
      {"the minute before it", wall(2026, 10, 25, 1, 59), 7200},
  };
  const SystemClock clock;
  // Each asked after every other, in both orders: glibc's mktime answered
  // the minute shown twice from the question before.
  for (const Case& c : cases) {
    for (const Case& asked : cases) {
      SCOPED_TRACE(std::string(c.name) + ", after " + asked.name);
      clock.utcOffsetAt(asked.wallSeconds);
      EXPECT_EQ(clock.utcOffsetAt(c.wallSeconds), c.offset);
    }
  }
}

TEST(SystemClockPosix, AZoneWithoutDaylightSavingIsItsOffsetAllYear) {
  const ZoneForTest zone("UTC0");
  const SystemClock clock;
  EXPECT_EQ(clock.utcOffsetAt(wall(2026, 10, 25, 2, 30)), 0);
  EXPECT_EQ(clock.utcOffsetAt(0), 0);
}

}  // namespace
}  // namespace webtally
