#include "sample/sample_nodes.h"

#include <gtest/gtest.h>

#include "datetime/date_text.h"
#include "sample/sample_people.h"
#include "sample/sample_writer.h"

namespace webtally {
namespace {

using std::chrono::sys_days;

const SampleMoment kMoment = fixedMoment(sys_days{std::chrono::year{2024} / 7 / 4});

// The nodes page's cases, one node each in the plain sample.
TEST(SampleNodesTest, FirstNodesShowEachKindOfNode) {
  const SampleSizes sizes = defaultSampleSizes();
  ASSERT_EQ(sizes.nodes, 4u);
  EXPECT_NE(sampleNode(kMoment, sizes, 0).nodeUser, 0);
  EXPECT_EQ(sampleNode(kMoment, sizes, 1).nodeUser, 0);
  EXPECT_TRUE(sampleNode(kMoment, sizes, 2).invisible);
  EXPECT_EQ(sampleNode(kMoment, sizes, 3).nodeUser, 65535);
  for (std::uint32_t i : {0u, 1u, 3u}) EXPECT_FALSE(sampleNode(kMoment, sizes, i).invisible) << i;
}

// A node's age is the one webtally works out from the user's birth date
// and today's date, even where that is no real age: a user born after the
// sample's day is 255 - n, not 0.
TEST(SampleNodesTest, AgeIsWebtallysAgeOfTheUser) {
  struct Case {
    const char* name;
    SampleMoment moment;
  };
  const Case cases[] = {
      {"2024", kMoment},
      {"on the day of a birthday", fixedMoment(sys_days{std::chrono::year{2026} / 7 / 21})},
      {"the day before it", fixedMoment(sys_days{std::chrono::year{2026} / 7 / 20})},
      {"before the users were born", fixedMoment(sys_days{std::chrono::year{1971} / 1 / 1})},
  };
  const SampleSizes sizes{300, 18, 60, 8, 40};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string today = dayText(c.moment.today);
    for (std::uint32_t i = 0; i < sizes.nodes; ++i) {
      const NodeValues node = sampleNode(c.moment, sizes, i);
      if (node.nodeUser == 0 || node.nodeUser == 65535) continue;
      const UserValues user = sampleUser(c.moment, node.nodeUser);
      ASSERT_EQ(node.userName, user.userName) << i;
      ASSERT_EQ(node.age, ageBetween(readDateText(dateText(user.birthDate)), readDateText(today))) << i;
    }
  }
  // Node 1 is user 3, born 07-21-1979.
  EXPECT_EQ(sampleNode(cases[1].moment, sizes, 0).age, 47);
  EXPECT_EQ(sampleNode(cases[2].moment, sizes, 0).age, 46);
  EXPECT_EQ(sampleNode(cases[3].moment, sizes, 0).age, 247);
}

}  // namespace
}  // namespace webtally
