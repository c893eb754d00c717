#include "datetime/date_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace webtally {
namespace {

TEST(DateTextTest, TwoDigits) {
  EXPECT_EQ(twoDigits(0), "00");
  EXPECT_EQ(twoDigits(7), "07");
  EXPECT_EQ(twoDigits(12), "12");
  EXPECT_EQ(twoDigits(2004), "2004");
}

TEST(DateTextTest, DateAndTodayTexts) {
  EXPECT_EQ(dateText(0), "01-01-1970");
  EXPECT_EQ(dateText(951782400), "02-29-2000");
  EXPECT_EQ(dateText(-1), "12-31-1969");
  EXPECT_EQ(dateText(1000000000), "09-09-2001");
  EXPECT_EQ(todayText(LocalDate{2004, 7, 4}), "07-04-2004");
  EXPECT_EQ(todayText(LocalDate{1999, 12, 31}), "12-31-1999");
}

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
  const std::vector<Case> cases = {
      {0, StampStyle::time, 0, "12:00am"},
      {43200, StampStyle::time, 0, "12:00pm"},
      {46800, StampStyle::time, 0, "1:00pm"},
      {3600 * 11 + 59 * 60, StampStyle::time, 0, "11:59am"},
      {3600 * 23 + 5 * 60, StampStyle::time, 0, "11:05pm"},
      {3600 * 9 + 5 * 60, StampStyle::time, 0, "9:05am"},
      {1000000000, StampStyle::date, 0, "09-09-2001"},
      {1000000000, StampStyle::stamp, 0, "09-09-2001 @ 1:46am"},
      // Only the time follows the zone; the date stays that of the stored value.
      {1000000000, StampStyle::stamp, -5, "09-09-2001 @ 8:46pm"},
      {1000000000, StampStyle::date, -5, "09-09-2001"},
      {1000000000, StampStyle::stamp, 10, "09-09-2001 @ 11:46am"},
      {1000000000, StampStyle::stamp, -11, "09-09-2001 @ 2:46pm"},
      {0, StampStyle::stamp, -5, "01-01-1970 @ 7:00pm"},
      {931100820, StampStyle::stamp, 0, "07-04-1999 @ 3:07pm"},
      {0, static_cast<StampStyle>(0), 0, ""},
      {0, static_cast<StampStyle>(4), 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.t << " style " << static_cast<int>(c.style) << " offset "
                                    << c.offsetHours);
    EXPECT_EQ(stampText(c.t, c.style, c.offsetHours), c.text);
  }
}

TEST(DateTextTest, AgeBetweenDateTexts) {
  struct Case {
    const char* name;
    std::string birth;
    std::string today;
    int age;
  };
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
    EXPECT_EQ(static_cast<int>(ageBetween(readDateText(c.birth), readDateText(c.today))), c.age);
  }
}

}  // namespace
}  // namespace webtally
