/*
 * Checks the date, time, ISO and age texts against fixed expected results, mostly from tables of
 * cases run under a SCOPED_TRACE that names the failing row. The cases gather at the edges:
 * midnight and noon, the epoch, leap days, both ends of the 32-bit range and years outside four
 * digits. The last test sets two routes to the same text against each other, one from a calendar
 * day and one from a stored moment, so a change to either must keep them in step.
 */
#include "datetime/date_text.h"

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "datetime/unix_time.h"

namespace webtally {
namespace {

// Two digits is a minimum width, not a cut: 2004 keeps all four.
TEST(DateTextTest, TwoDigits) {
  EXPECT_EQ(twoDigits(0), "00");
  EXPECT_EQ(twoDigits(7), "07");
  EXPECT_EQ(twoDigits(12), "12");
  EXPECT_EQ(twoDigits(2004), "2004");
}

TEST(DateTextTest, DateAndTodayTexts) {
  EXPECT_EQ(dateText(0), "01-01-1970");
  EXPECT_EQ(dateText(951782400), "02-29-2000");
  // One second before the epoch belongs to the previous day, so the day has to be found by
  // rounding down, not towards zero.
  EXPECT_EQ(dateText(-1), "12-31-1969");
  EXPECT_EQ(dateText(1000000000), "09-09-2001");
  EXPECT_EQ(todayText(LocalDate{2004, 7, 4}), "07-04-2004");
  EXPECT_EQ(todayText(LocalDate{1999, 12, 31}), "12-31-1999");
}

// Starts from an empty string, so a style that appends nothing shows up as "".
std::string stampText(std::int32_t t, StampStyle style, int offsetHours) {
  std::string text;
  appendStamp(text, t, style, offsetHours);
  return text;
}

TEST(DateTextTest, StampTexts) {
  struct Case {
    std::int32_t t;
    StampStyle style;
    int offsetHours;
    std::string text;
  };
  // Moment 1000000000 is 01:46:40 on 9 September 2001; five hours back is 20:46:40 on the 8th, so
  // the stamp's date moves too. The rows at the ends of the 32-bit range shift past it and still
  // expect the true shifted time: 03:14 plus 11 hours is 2:14pm.
  const std::vector<Case> cases = {
      {0, StampStyle::time, 0, "12:00am"},
      {43200, StampStyle::time, 0, "12:00pm"},
      {46800, StampStyle::time, 0, "1:00pm"},
      {3600 * 11 + 59 * 60, StampStyle::time, 0, "11:59am"},
      {3600 * 23 + 5 * 60, StampStyle::time, 0, "11:05pm"},
      {3600 * 9 + 5 * 60, StampStyle::time, 0, "9:05am"},
      {1000000000, StampStyle::date, 0, "09-09-2001"},
      {1000000000, StampStyle::stamp, 0, "09-09-2001 @ 1:46am"},
      // A stamp's date and time are both of the shifted moment; a date
      // alone stays the stored day.
      {1000000000, StampStyle::stamp, -5, "09-08-2001 @ 8:46pm"},
      {1000000000, StampStyle::date, -5, "09-09-2001"},
      {1000000000, StampStyle::stamp, 10, "09-09-2001 @ 11:46am"},
      {1000000000, StampStyle::stamp, -11, "09-08-2001 @ 2:46pm"},
      {1000000000 + 14 * 3600, StampStyle::stamp, 10, "09-10-2001 @ 1:46am"},
      {0, StampStyle::stamp, -5, "12-31-1969 @ 7:00pm"},
      {2147483647, StampStyle::stamp, 11, "01-19-2038 @ 2:14pm"},
      {-2147483647 - 1, StampStyle::stamp, -11, "12-13-1901 @ 9:45am"},
      {931100820, StampStyle::stamp, 0, "07-04-1999 @ 3:07pm"},
      {0, static_cast<StampStyle>(0), 0, ""},
      {0, static_cast<StampStyle>(4), 0, ""},
  };
  for (const Case& c : cases) {
    // The style is printed as a number, since a scoped enum has no stream output of its own and
    // two rows hold values with no enumerator.
    SCOPED_TRACE(testing::Message() << c.t << " style " << static_cast<int>(c.style) << " offset " << c.offsetHours);
    EXPECT_EQ(stampText(c.t, c.style, c.offsetHours), c.text);
  }
}

// ISO moments shift the whole moment, so the date follows the time across
// midnight; a shift past either end of the 32-bit range is pinned there.
// The offset written is the clock's moved by the shift: the same instant.
TEST(DateTextTest, IsoMomentsAndDays) {
  // The two offsets differ in unit: `offset` is the page's shift in hours, `clockSeconds` the
  // board clock's distance from UTC in seconds.
  struct Case {
    std::int32_t t;
    int offset;
    int clockSeconds;
    const char* moment;
    const char* day;
  };
  // The written offset is the sum of both: a clock 3600 ahead shifted by -5 hours gives 3600 -
  // 18000 = -14400, "-04:00". An offset of -59 seconds has no whole minute, so it must come out as
  // "+00:00", not "-00:00".
  const Case cases[] = {
      {0, 0, 0, "1970-01-01T00:00:00+00:00", "1970-01-01"},
      {3600, -5, 0, "1969-12-31T20:00:00-05:00", "1970-01-01"},
      {951782400 + 86399, 1, 0, "2000-03-01T00:59:59+01:00", "2000-02-29"},  // the leap day's last second
      {1000000000, 10, 0, "2001-09-09T11:46:40+10:00", "2001-09-09"},
      {1000000000, 0, 19800, "2001-09-09T01:46:40+05:30", "2001-09-09"},
      {1000000000, 0, -12600, "2001-09-09T01:46:40-03:30", "2001-09-09"},
      {1000000000, -5, 3600, "2001-09-08T20:46:40-04:00", "2001-09-09"},
      {1000000000, 1, -3600, "2001-09-09T02:46:40+00:00", "2001-09-09"},
      {1000000000, 0, -59, "2001-09-09T01:46:40+00:00", "2001-09-09"},  // no whole minute
      {std::numeric_limits<std::int32_t>::max(), 10, 0, "2038-01-19T03:14:07+10:00", "2038-01-19"},
      {std::numeric_limits<std::int32_t>::min(), -11, 0, "1901-12-13T20:45:52-11:00", "1901-12-13"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.moment);
    // Text already in the string must survive, which shows that the function appends and does not
    // overwrite.
    std::string moment = "at ";
    appendIsoMoment(moment, c.t, c.offset, c.clockSeconds);
    EXPECT_EQ(moment, std::string("at ") + c.moment);
    std::string day;
    appendIsoDay(day, c.t);
    EXPECT_EQ(day, c.day);
  }
  // Hour 0 is written as 12am, and the 59 seconds are dropped, not rounded up to the next minute.
  EXPECT_EQ(momentText({{2004, 7, 4}, {0, 5, 59}}), "07-04-2004 @ 12:05am");
  EXPECT_EQ(momentText({{2026, 12, 24}, {13, 30, 0}}), "12-24-2026 @ 1:30pm");
}

TEST(DateTextTest, AgeBetweenDateTexts) {
  struct Case {
    const char* name;
    std::string birth;
    std::string today;
    int age;
  };
  // For "12-31-2004" the birthday is not reached, so 2004 - 2004 - 1 = -1, which is 255 in eight
  // bits. An empty birth date reads as 0, 0, 0 and counts as reached, giving 2004 years, or 212
  // after the modulo.
  const std::vector<Case> cases = {
      {"birthday today", "07-04-1970", "07-04-2004", 34},
      {"birthday tomorrow", "07-05-1970", "07-04-2004", 33},
      {"birthday last month", "06-30-1970", "07-04-2004", 34},
      {"birthday next month", "08-01-1970", "07-04-2004", 33},
      {"born today", "07-04-2004", "07-04-2004", 0},
      {"later this year wraps to 255", "12-31-2004", "07-04-2004", 255},
      {"two years ahead wraps to 254", "01-01-2006", "07-04-2004", 254},
      {"more than 255 years keeps the low byte", "01-01-1700", "07-04-2004", 304 % 256},
      {"empty birth date reads as zeros", "", "07-04-2004", 2004 % 256},
      {"garbage reads leading numbers only", "7x-4y-70ab", "07-04-2004", 1934 % 256},
      {"characters after the tenth are ignored", "07-04-197099", "07-04-2004", 34},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Widened to int so that a failure prints a number; an 8-bit value would be shown as a
    // character.
    EXPECT_EQ(static_cast<int>(ageBetween(readDateText(c.birth), readDateText(c.today))), c.age);
  }
}

TEST(DateTextTest, DayTextOfAnyYear) {
  using namespace std::chrono;
  struct Case {
    const char* name;
    sys_days day;
    const char* text;
  };
  // Years outside 0..9999 are taken modulo 10000 with a non-negative result: -1 becomes 9999 and
  // 12026 becomes 2026.
  const std::vector<Case> cases = {
      {"epoch", sys_days{year{1970} / 1 / 1}, "01-01-1970"},
      {"leap day", sys_days{year{2000} / 2 / 29}, "02-29-2000"},
      {"before the 32-bit range", sys_days{year{1753} / 7 / 4}, "07-04-1753"},
      // 1900 has no 29 February: the day after 28 February is 1 March.
      {"no leap day in 1900", sys_days{year{1900} / 2 / 28} + days{1}, "03-01-1900"},
      {"three-digit year", sys_days{year{999} / 12 / 31}, "12-31-0999"},
      {"year 0", sys_days{year{0} / 6 / 1}, "06-01-0000"},
      {"year before 1", sys_days{year{-1} / 6 / 1}, "06-01-9999"},
      {"five-digit year", sys_days{year{12026} / 3 / 9}, "03-09-2026"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(dayText(c.day), c.text);
  }
}

TEST(DateTextTest, DayTextIsTheDateTextOfTheDaysMoments) {
  // Every 13th day of the 32-bit range, checked at its first and its last
  // second that the range holds.
  using namespace std::chrono;
  // Held in 64 bits because a day's midnight can lie outside the 32-bit range, as that of the
  // loop's first day does.
  constexpr std::int64_t kMin = std::numeric_limits<std::int32_t>::min();
  constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
  for (sys_days day = sys_days{year{1901} / 12 / 13}; dayStart(day) <= kMax; day += days{13}) {
    // The range opens at 20:45:52 on 13 December 1901, so that day's midnight is raised to kMin;
    // without this the cast below would not keep the value.
    const std::int64_t first = std::max(dayStart(day), kMin);
    const std::int64_t last = std::min(dayStart(day) + 86399, kMax);
    const std::string text = dayText(day);
    // ASSERT ends the test at the first mismatch, so one fault does not repeat over thousands of
    // days.
    ASSERT_EQ(text, dateText(static_cast<std::int32_t>(first))) << first;
    ASSERT_EQ(text, dateText(static_cast<std::int32_t>(last))) << last;
    // The parts taken straight from the day must equal those read back from its text, so ages come
    // out the same by either route.
    const DateTextParts parts = dateParts(day);
    const DateTextParts read = readDateText(text);
    ASSERT_EQ(parts.month, read.month) << text;
    ASSERT_EQ(parts.day, read.day) << text;
    ASSERT_EQ(parts.year, read.year) << text;
  }
}

}  // namespace
}  // namespace webtally
