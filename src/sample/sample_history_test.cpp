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
  };
  const Case cases[] = {
      {"first of the plain sample", defaultSampleSizes(), 0, "05-05-2024"},
      {"last of the plain sample", defaultSampleSizes(), 59, "07-03-2024"},
      {"a single day", {15, 18, 1, 8, 4}, 0, "07-03-2024"},
      // Back past 1900, which had no 29 February, and out of the range of
      // the 32-bit times.
      {"1 March 1900", {15, 18, 45416, 8, 4}, 0, "03-01-1900"},
      {"the day before it", {15, 18, 45417, 8, 4}, 0, "02-28-1900"},
      {"first of 100000 days", {15, 18, 100000, 8, 4}, 0, "09-19-1750"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(sampleDay(moment, c.sizes, c.index).historyDate, c.date);
  }
}

TEST(SampleHistoryTest, CountsAreWithinTheirRanges) {
  const SampleMoment moment = fixedMoment(sys_days{year{2026} / 12 / 1});
  const SampleSizes sizes{15, 18, 400, 8, 4};
  for (std::uint32_t i = 0; i < sizes.days; ++i) {
    SCOPED_TRACE(i);
    const DayValues d = sampleDay(moment, sizes, i);
    ASSERT_GE(d.callers, 5);
    ASSERT_LE(d.callers, 60);
    ASSERT_GE(d.messagePosts, d.callers);
    ASSERT_LE(d.newUsers, 3);
    ASSERT_EQ(d.uploadKbytes == 0, d.uploads == 0);
    ASSERT_GE(d.downloads, d.callers / 2);
  }
}

}  // namespace
}  // namespace webtally
