/*
 * Checks the date and time conversions against spot values, against a calendar kept by hand and
 * against their own result for the day before. The spot values pin the epoch, leap days and both
 * ends of the signed 32-bit range, and the two walks cover the days in between. The last tests go
 * the other way, from a calendar day to seconds and from 64 bits to the stored 32.
 */
#include "datetime/unix_time.h"

#include <limits>
#include <vector>

#include <gtest/gtest.h>

namespace webtally {
namespace {

TEST(UnixTimeTest, DayAndTimeOfDay) {
  struct Case {
    std::int32_t t;
    CalendarDay day;
    TimeOfDay time;
  };
  const std::vector<Case> cases = {
      {0, {1970, 1, 1}, {0, 0}},
      {-1, {1969, 12, 31}, {23, 59}},
      {86399, {1970, 1, 1}, {23, 59}},
      {31535999, {1970, 12, 31}, {23, 59}},
      {31536000, {1971, 1, 1}, {0, 0}},
      {68169600, {1972, 2, 29}, {0, 0}},  // first leap day after 1970
      {-31536000, {1969, 1, 1}, {0, 0}},
      {-63158400, {1968, 1, 1}, {0, 0}},  // back across a leap year
      {-60, {1969, 12, 31}, {23, 59}},
      {951782400, {2000, 2, 29}, {0, 0}},  // 2000 is a leap year
      {951868800, {2000, 3, 1}, {0, 0}},
      {1000000000, {2001, 9, 9}, {1, 46}},
      {std::numeric_limits<std::int32_t>::max(), {2038, 1, 19}, {3, 14}},
      {std::numeric_limits<std::int32_t>::min(), {1901, 12, 13}, {20, 45}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.t);
    const CalendarDay d = dayOf(c.t);
    EXPECT_EQ(d.year, c.day.year);
    EXPECT_EQ(d.month, c.day.month);
    EXPECT_EQ(d.day, c.day.day);
    const TimeOfDay time = timeOfDay(c.t, 0);
    EXPECT_EQ(time.hour, c.time.hour);
    EXPECT_EQ(time.minute, c.time.minute);
  }
}

TEST(UnixTimeTest, DayAndTimeAgreeWithCountingDaysOverTheWholeRange) {
  // Walks the calendar one day at a time from the midnight that starts the
  // 32-bit range (1901-12-13) to its end, each day checked at its first
  // and last second and at a time of day that moves through the hours.
  // Years divisible by 4 are leap years.
  auto daysIn = [](int year, int month) {
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The century rule is not needed, because neither 1900 nor 2100 falls within the walk from
    // 1901 to 2038.
    return month == 2 && year % 4 == 0 ? 29 : kDays[month - 1];
  };
  constexpr std::int64_t kMin = std::numeric_limits<std::int32_t>::min();
  constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
  int year = 1901;
  int month = 12;
  int day = 13;
  std::int64_t days = 0;
  // The lowest 32-bit time is 20:45:52 on its day, so taking that much off gives the day's
  // midnight. That midnight lies below the 32-bit range, which is why the walk counts in 64 bits.
  for (std::int64_t midnight = kMin - (20 * 3600 + 45 * 60 + 52); midnight <= kMax; midnight += 86400, ++days) {
    // 3607 seconds is one hour and 7 seconds, so day 1 is probed at 01:00:07, day 2 at 02:00:14,
    // and day 24 wraps to 00:02:48.
    const std::int64_t wander = days * 3607 % 86400;
    for (std::int64_t second : {std::int64_t{0}, std::int64_t{86399}, wander}) {
      const std::int64_t t = midnight + second;
      // The first and last days lie partly outside the range. On 1901-12-13 just second 86399 of
      // the three is tested, since the range starts at second 74752.
      if (t < kMin || t > kMax) continue;
      const TimeOfDay wantTime{static_cast<int>(second / 3600), static_cast<int>(second % 3600 / 60)};
      const CalendarDay got = dayOf(static_cast<std::int32_t>(t));
      const TimeOfDay gotTime = timeOfDay(static_cast<std::int32_t>(t), 0);
      if (got.year != year || got.month != month || got.day != day || gotTime != wantTime) {
        ADD_FAILURE() << "t=" << t << ": " << got.year << "-" << got.month << "-" << got.day << " " << gotTime.hour
                      << ":" << gotTime.minute << ", want " << year << "-" << month << "-" << day << " "
                      << wantTime.hour << ":" << wantTime.minute;
        // One report is enough, as a slip in the calendar would tend to repeat on the days that
        // follow.
        return;
      }
    }
    if (++day > daysIn(year, month)) {
      day = 1;
      if (++month == 13) {
        month = 1;
        ++year;
      }
    }
  }
  // The date has already been advanced past the last day checked, 2038-01-19, so it stands on the
  // 20th.
  EXPECT_EQ(year, 2038);
  EXPECT_EQ(month, 1);
  EXPECT_EQ(day, 20);
}

TEST(UnixTimeTest, TimeOfDayWithZoneShift) {
  struct Case {
    std::int32_t t;
    int offsetHours;
    TimeOfDay time;
  };
  const std::vector<Case> cases = {
      {1000000000, 0, {1, 46}},
      {1000000000, -5, {20, 46}},  // previous day
      {1000000000, 10, {11, 46}},
      {1000000000, -11, {14, 46}},
      {0, 0, {0, 0}},
      {86399, 0, {23, 59}},
      // Shifted values before 1970 count back from midnight.
      {0, -5, {19, 0}},
      {-60, 0, {23, 59}},
      {-1, 0, {23, 59}},
      {-86400, 0, {0, 0}},
      {-86401, 0, {23, 59}},
      {std::numeric_limits<std::int32_t>::min(), 0, {20, 45}},
      {std::numeric_limits<std::int32_t>::min(), -11, {9, 45}},
      // The shift must not overflow 32 bits at the top of the range.
      {std::numeric_limits<std::int32_t>::max(), 10, {13, 14}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.t << " offset " << c.offsetHours);
    // For 1000000000 and -5 the time 01:46 wraps back to 20:46; the change of date is not part of
    // the result.
    const TimeOfDay got = timeOfDay(c.t, c.offsetHours);
    EXPECT_EQ(got.hour, c.time.hour);
    EXPECT_EQ(got.minute, c.time.minute);
  }
}

TEST(UnixTimeTest, DatesAdvanceOneDayAtATime) {
  // Walking the whole range day by day catches a month or leap-year slip
  // that single spot checks would miss.
  CalendarDay previous = dayOf(std::numeric_limits<std::int32_t>::min());
  // The first day is already held in previous, so the walk starts one day later. The 64-bit
  // counter can step past the top and end the loop.
  for (std::int64_t t = std::numeric_limits<std::int32_t>::min() + std::int64_t{86400};
       t <= std::numeric_limits<std::int32_t>::max(); t += 86400) {
    const CalendarDay d = dayOf(static_cast<std::int32_t>(t));
    // This alone would accept a 32nd of a month; the length is checked below, when the month
    // changes.
    const bool nextDay = d.day == previous.day + 1 && d.month == previous.month && d.year == previous.year;
    const bool nextMonth = d.day == 1 && d.month == previous.month + 1 && d.year == previous.year;
    const bool nextYear =
        d.day == 1 && d.month == 1 && previous.month == 12 && previous.day == 31 && d.year == previous.year + 1;
    ASSERT_TRUE(nextDay || nextMonth || nextYear) << "at " << t;
    // Steps of exactly one day from 20:45:52 keep the time of day. The extra parentheses stop the
    // macro from splitting its arguments at the comma in the braces.
    ASSERT_EQ(timeOfDay(static_cast<std::int32_t>(t), 0), (TimeOfDay{20, 45})) << "at " << t;
    if (nextMonth) {
      const int feb = previous.year % 4 == 0 ? 29 : 28;
      const int lengths[] = {31, feb, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
      ASSERT_EQ(previous.day, lengths[previous.month - 1]) << "at " << t;
    }
    previous = d;
  }
  // The last step lands on 2038-01-18 at 20:45:52, as one more day would pass the top at 03:14:07
  // on the 19th.
  EXPECT_EQ(previous.year, 2038);
}

TEST(UnixTimeTest, DayStartCountsFrom1970InBothDirections) {
  using namespace std::chrono;
  struct Case {
    const char* name;
    sys_days day;
    std::int64_t seconds;
  };
  const std::vector<Case> cases = {
      {"epoch", sys_days{year{1970} / 1 / 1}, 0},
      {"day before", sys_days{year{1969} / 12 / 31}, -86400},
      {"leap day 2000", sys_days{year{2000} / 2 / 29}, 951782400},
      {"last day of the 32-bit range", sys_days{year{2038} / 1 / 19}, 2147472000},
      // 1900 is no leap year: 1900-03-01 is 59 days after 1900-01-01.
      {"1900-03-01", sys_days{year{1900} / 3 / 1}, -2208988800 + 59 * 86400},
      {"year 1", sys_days{year{1} / 1 / 1}, -62135596800},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(dayStart(c.day), c.seconds);
  }
  // Within the 32-bit range a day's start unpacks to that day's midnight.
  const std::int32_t leap = storedTime(dayStart(sys_days{year{2024} / 2 / 29}));
  // CalendarDay has no equality operator, so its fields are compared one by one, while TimeOfDay
  // can be compared whole.
  const CalendarDay day = dayOf(leap);
  EXPECT_EQ(day.year, 2024);
  EXPECT_EQ(day.month, 2);
  EXPECT_EQ(day.day, 29);
  EXPECT_EQ(timeOfDay(leap, 0), (TimeOfDay{0, 0}));
}

TEST(UnixTimeTest, StoredTimePinsMomentsOutsideTheRange) {
  // The limits are widened to 64 bits so that one past the top, one below the bottom and a
  // thousand times the top can be written without overflow.
  constexpr std::int64_t kMin = std::numeric_limits<std::int32_t>::min();
  constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
  struct Case {
    const char* name;
    std::int64_t t;
    std::int32_t stored;
  };
  const std::vector<Case> cases = {
      {"zero", 0, 0},
      {"negative", -86400, -86400},
      {"top of the range", kMax, std::numeric_limits<std::int32_t>::max()},
      {"one past the top", kMax + 1, std::numeric_limits<std::int32_t>::max()},
      {"far past the top", kMax * 1000, std::numeric_limits<std::int32_t>::max()},
      {"bottom of the range", kMin, std::numeric_limits<std::int32_t>::min()},
      {"one below the bottom", kMin - 1, std::numeric_limits<std::int32_t>::min()},
      {"far below the bottom", -62135596800, std::numeric_limits<std::int32_t>::min()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(storedTime(c.t), c.stored);
  }
}

}  // namespace
}  // namespace webtally
