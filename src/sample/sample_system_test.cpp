/*
 * Tests sampleSystem: its values are built into a Y2K record and read back at fixed offsets, where
 * a counted text is a length byte and then its characters; extreme sizes are checked on the values
 * alone.
 */
#include "sample/sample_system.h"

#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "sample/sample_calls.h"
#include "sample/sample_writer.h"

namespace webtally {
namespace {

using std::chrono::sys_days;

std::uint32_t le16(const BuiltRecord& r, std::size_t at) { return r.at(at) | (r.at(at + 1) << 8); }

std::uint32_t le32(const BuiltRecord& r, std::size_t at) {
  // The top byte is widened to unsigned before its shift, since one of 128 or more moved up by 24
  // overflows a signed int.
  return r.at(at) | (r.at(at + 1) << 8) | (r.at(at + 2) << 16) | (static_cast<std::uint32_t>(r.at(at + 3)) << 24);
}

std::string text(const BuiltRecord& r, std::size_t at) {
  return std::string(r.begin() + static_cast<long>(at) + 1, r.begin() + static_cast<long>(at) + 1 + r.at(at));
}

TEST(SampleSystemTest, SystemRecordPointsAtTheSampleDirectories) {
  const SampleMoment moment = fixedMoment(sys_days{std::chrono::year{2024} / 7 / 4});
  const SampleSizes sizes = defaultSampleSizes();
  const BuiltRecord system = buildSystem(sampleSystem(sizes));
  ASSERT_EQ(system.size(), 9473u);
  EXPECT_EQ(text(system, 0), "BBS\\DATA\\");
  EXPECT_EQ(text(system, 5910), "BBS\\NODES\\");
  EXPECT_EQ(le16(system, 5908), sizes.users - 1);
  // The last call's number is the BBS's call count.
  EXPECT_EQ(le32(system, 5904), static_cast<std::uint32_t>(sampleCall(moment, sizes, sizes.callers - 1).callNumber));
}

TEST(SampleSystemTest, TotalsOfHugeSamplesArePinnedToTheirFields) {
  const SampleSizes huge{10'000'000, 10'000'000, 10'000'000, 0, 0};
  const SystemValues s = sampleSystem(huge);
  EXPECT_EQ(s.totalUsers, 32767);
  EXPECT_EQ(s.daysOnline, 65535);
  EXPECT_EQ(s.totalCalls, kFirstCallNumber + 10'000'000 - 1);
  EXPECT_EQ(s.totalTime, (std::int64_t{kFirstCallNumber} + 10'000'000 - 1) * 27);
  // With no users, 0 - 1 is clamped up to 0 instead of being stored as -1; with no days the floor
  // of 2917 holds.
  const SampleSizes none{0, 0, 0, 0, 0};
  EXPECT_EQ(sampleSystem(none).totalUsers, 0);
  EXPECT_EQ(sampleSystem(none).daysOnline, 2917);
}

}  // namespace
}  // namespace webtally
