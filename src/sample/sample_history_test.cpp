/*
 * Pins the dates and stored times of chosen day records, then checks the counts of a long run of
 * days against the limits that sampleDay's formulas imply. Both tests fix the moment, so the
 * expected values stay the same on any day.
 */
#include "sample/sample_history.h"

#include <gtest/gtest.h>

#include "sample/sample_writer.h"

namespace webtally {
namespace {

using namespace std::chrono;

TEST(SampleHistoryTest, DaysEndYesterday) {
  const SampleMoment moment = fixedMoment(sys_days{year{2024} / 7 / 4});
  struct Case {
    const char* name;
    SampleSizes sizes;
    std::uint32_t index;
    const char* date;
    std::int32_t stored;  // the day's midnight and a second, or the first 32-bit second before 1901
  };
  // Index 0 lies sizes.days before 4 July 2024, which is 19,908 days after 1 January 1970; that
  // many days therefore reach 1 January 1970 itself, stored as 1. The lowest 32-bit value is
  // written as a subtraction because 2147483648 doesn't fit an int.
  const Case cases[] = {
      {"first of the plain sample", defaultSampleSizes(), 0, "05-05-2024", 1714867201},
      {"last of the plain sample", defaultSampleSizes(), 59, "07-03-2024", 1719964801},
      {"a single day", {15, 18, 1, 8, 4}, 0, "07-03-2024", 1719964801},
      {"1 January 1970", {15, 18, 19908, 8, 4}, 0, "01-01-1970", 1},
      {"31 December 1969", {15, 18, 19909, 8, 4}, 0, "12-31-1969", -86399},
      // Back past 1900, which had no 29 February, and out of the range of
      // the 32-bit times.
      {"1 March 1900", {15, 18, 45416, 8, 4}, 0, "03-01-1900", -2147483647 - 1},
      {"the day before it", {15, 18, 45417, 8, 4}, 0, "02-28-1900", -2147483647 - 1},
      {"first of 100000 days", {15, 18, 100000, 8, 4}, 0, "09-19-1750", -2147483647 - 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const DayValues d = sampleDay(moment, c.sizes, c.index);
    EXPECT_EQ(d.historyDate, c.date);
    EXPECT_EQ(d.historyMoment, c.stored);
  }
}

TEST(SampleHistoryTest, CountsAreWithinTheirRanges) {
  const SampleMoment moment = fixedMoment(sys_days{year{2026} / 12 / 1});
  // 400 days bring up each weekday at least 57 times.
  const SampleSizes sizes{15, 18, 400, 8, 4};
  for (std::uint32_t i = 0; i < sizes.days; ++i) {
    SCOPED_TRACE(i);
    const DayValues d = sampleDay(moment, sizes, i);
    ASSERT_GE(d.callers, 5);
    ASSERT_LE(d.callers, 60);
    ASSERT_GE(d.messagePosts, d.callers);
    ASSERT_LE(d.newUsers, 3);
    // An upload adds at least 200 to the kilobytes, so they are zero on just the days without
    // uploads.
    ASSERT_EQ(d.uploadKbytes == 0, d.uploads == 0);
    ASSERT_GE(d.downloads, d.callers / 2);
  }
}

}  // namespace
}  // namespace webtally
