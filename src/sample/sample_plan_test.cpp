/*
 * Checks moments made from a clock and from a fixed day, both as their two parts and as one count
 * of seconds.
 */
#include "sample/sample_plan.h"

#include <gtest/gtest.h>

#include "support/fixed_clock.h"

namespace webtally {
namespace {

using namespace std::chrono;

TEST(SamplePlanTest, MomentsOfTheClockAndOfAFixedDay) {
  struct Case {
    const char* name;
    SampleMoment moment;
    sys_days today;
    std::int64_t secondsIntoDay;
  };
  // The clock cases take both ends of a day, 86399 and 0, and a leap day. In 9:05:07 the three
  // parts differ, so mixing up hours, minutes and seconds would show.
  const Case cases[] = {
      {"clock before midnight", currentMoment(FixedClock{{2024, 7, 4}, {23, 59, 59}}), sys_days{year{2024} / 7 / 4},
       86399},
      {"clock at midnight", currentMoment(FixedClock{{2000, 2, 29}, {0, 0, 0}}), sys_days{year{2000} / 2 / 29}, 0},
      {"clock in the morning", currentMoment(FixedClock{{1999, 12, 31}, {9, 5, 7}}), sys_days{year{1999} / 12 / 31},
       9 * 3600 + 5 * 60 + 7},
      {"fixed evening", fixedMoment(sys_days{year{2026} / 12 / 1}), sys_days{year{2026} / 12 / 1}, 20 * 3600 + 15 * 60},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.moment.today, c.today);
    EXPECT_EQ(c.moment.timeOfDay.count(), c.secondsIntoDay);
    // Worked out from the day count here, without dayStart.
    EXPECT_EQ(momentSeconds(c.moment), c.today.time_since_epoch().count() * 86400 + c.secondsIntoDay);
  }
}

}  // namespace
}  // namespace webtally
