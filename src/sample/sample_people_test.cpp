#include "sample/sample_people.h"

#include <gtest/gtest.h>

#include "datetime/unix_time.h"

namespace webtally {
namespace {

using std::chrono::sys_days;

const SampleMoment kMoment = fixedMoment(sys_days{std::chrono::year{2024} / 7 / 4});

// The users page skips deleted users: the plain sample has one, and it is
// not the sysop.
TEST(SamplePeopleTest, OneHandcraftedUserIsDeleted) {
  int deleted = 0;
  for (std::uint32_t i = 0; i < handcraftedUserCount(); ++i) {
    if (sampleUser(kMoment, i).deleted) {
      SCOPED_TRACE(i);
      EXPECT_NE(i, 0u);
      ++deleted;
    }
  }
  EXPECT_EQ(deleted, 1);
}

TEST(SamplePeopleTest, UsersWereLastOnBeforeTheMoment) {
  const std::int64_t now = momentSeconds(kMoment);
  for (std::uint32_t i : {0u, 3u, 8u, 14u, 15u, 16u, 1000u, 9'999'999u}) {
    SCOPED_TRACE(i);
    const UserValues u = sampleUser(kMoment, i);
    EXPECT_LE(u.lastOnTime, now);
    EXPECT_LT(u.birthDate, u.lastOnTime);
    EXPECT_TRUE(u.sex == 'M' || u.sex == 'F');
  }
  // The sysop was on today, at least half an hour ago.
  const UserValues sysop = sampleUser(kMoment, 0);
  EXPECT_GE(sysop.lastOnTime, dayStart(kMoment.today));
  EXPECT_LE(sysop.lastOnTime, now - 30 * 60);
}

}  // namespace
}  // namespace webtally
