/*
 * Checks the calls of the plain sample one by one for their order in time and their two marks,
 * then steps through the generated calls of other sizes to check node, number and user. Both tests
 * use the fixed kMoment, so the results don't depend on the clock.
 */
#include "sample/sample_calls.h"

#include <cstdint>

#include <gtest/gtest.h>

#include "sample/sample_writer.h"

namespace webtally {
namespace {

using std::chrono::sys_days;

const SampleMoment kMoment = fixedMoment(sys_days{std::chrono::year{2024} / 7 / 4});

// The plain sample shows the last-callers page's filters at work inside
// the ten calls it lists.
TEST(SampleCallsTest, CallsFollowEachOtherAndTheMarksAreListed) {
  const SampleSizes sizes = defaultSampleSizes();
  const std::int64_t now = momentSeconds(kMoment);
  int hidden = 0;
  int newUsers = 0;
  // The lowest value, so that the first call passes the same comparison as the others.
  std::int32_t previousLogon = INT32_MIN;
  for (std::uint32_t i = 0; i < sizes.callers; ++i) {
    SCOPED_TRACE(i);
    const CallValues call = sampleCall(kMoment, sizes, i);
    EXPECT_GT(call.logonTime, previousLogon);
    EXPECT_GT(call.logoffTime, call.logonTime);
    EXPECT_LT(call.logoffTime, now);
    previousLogon = call.logonTime;
    // Both marks fall within the ten calls the page lists.
    if (call.hidden || call.newUser) {
      EXPECT_GE(i, sizes.callers - 10);
    }
    hidden += call.hidden ? 1 : 0;
    newUsers += call.newUser ? 1 : 0;
  }
  EXPECT_EQ(hidden, 1);
  EXPECT_EQ(newUsers, 1);
}

TEST(SampleCallsTest, GeneratedCallsStayOnTheSamplesNodesAndUsers) {
  struct Case {
    const char* name;
    SampleSizes sizes;
  };
  // The sizes are users, callers, days, boards and nodes. One user and no nodes are the cases
  // where a plain modulo would divide by zero.
  const Case cases[] = {
      {"many calls, four nodes", {300, 5000, 60, 8, 4}},
      {"no nodes at all", {300, 100, 60, 8, 0}},
      {"only the sysop", {1, 100, 60, 8, 255}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::uint32_t nodes = c.sizes.nodes == 0 ? 1 : c.sizes.nodes;
    // Steps of 7 shorten the loop and, sharing no factor with 4, still reach all four nodes.
    for (std::uint32_t i = handcraftedCallCount(); i < c.sizes.callers; i += 7) {
      const CallValues call = sampleCall(kMoment, c.sizes, i);
      ASSERT_GE(call.nodeNumber, 1) << i;
      ASSERT_LE(call.nodeNumber, nodes) << i;
      ASSERT_EQ(call.callNumber, kFirstCallNumber + static_cast<std::int32_t>(i));
      ASSERT_FALSE(call.userName.empty()) << i;
    }
  }
}

}  // namespace
}  // namespace webtally
