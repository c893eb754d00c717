/*
 * Works out a call record from its index, the moment and the sizes, so records can be made in
 * whatever order and still agree. The logon time follows from the distance to the end of the list;
 * caller, node and speed come from a handcrafted row or, past the table, from salted draws. Name
 * and location are then taken from sampleUser, and the second sampleCall adapts the result to a
 * file layout.
 */
#include "sample/sample_calls.h"

#include <algorithm>
#include <array>

#include "datetime/unix_time.h"
#include "sample/sample_chance.h"
#include "sample/sample_people.h"

namespace webtally {
namespace {

constexpr std::int64_t kMinute = 60;
constexpr std::int64_t kDay = 86400;

struct CallSeed {
  std::uint32_t user;  // a handcrafted user's index
  std::uint8_t node;
  std::int32_t speed;
  bool newUser;
  bool hidden;
};

// Oldest first, since a higher index means a later logon. The user column counts rows of the
// handcrafted users in sample_people.cpp, so reordering those changes who called here.
const std::array<CallSeed, 18> kCalls{{
    {4, 2, 33600, false, false},
    {1, 1, 28800, false, false},
    {9, 3, 14400, false, false},
    {14, 1, 2400, false, false},
    {10, 2, 57600, false, false},
    {6, 4, 2400, false, false},
    {12, 1, 9600, false, false},
    {11, 3, 28800, false, false},
    {5, 2, 115200, false, false},
    {7, 4, 33600, false, false},
    {3, 1, 115200, false, false},
    {2, 1, 0, false, true},
    {1, 3, 57600, false, false},
    {13, 4, 14400, true, false},
    {4, 2, 115200, false, false},
    {9, 1, 33600, false, false},
    {12, 3, 57600, false, false},
    {10, 2, 9600, false, false},
}};

const std::array<std::int32_t, 8> kSpeeds{2400, 9600, 14400, 28800, 33600, 57600, 115200, 115200};

// At least 1, so the modulo in sampleCall never divides by zero; at most 255, so 1 + index % count
// fits the 8-bit node number.
std::uint32_t nodeCountForCalls(const SampleSizes& sizes) { return std::clamp<std::uint32_t>(sizes.nodes, 1, 255); }

// Calls lie back to back before `now`: about 2.5 hours apart in a small
// sample, closer together in a large one so a million calls span ten years.
std::int64_t callSpacing(std::uint32_t callers) {
  // 315,360,000 seconds: 18 callers would get 17,520,000 each and are capped at 9000, a million
  // get 315.
  const std::int64_t span = 10 * 365 * kDay;
  return std::clamp<std::int64_t>(span / std::max<std::uint32_t>(callers, 1), 30, 150 * kMinute);
}

std::int64_t callLogon(const SampleMoment& m, const SampleSizes& sizes, std::uint32_t index) {
  const std::int64_t gap = callSpacing(sizes.callers);
  // At most a third of the gap, so logons keep the order of the indexes. With a gap of 9000 the
  // last call starts 6000 to 9000 seconds before the moment.
  const auto jitter = static_cast<std::int64_t>(chance(3, index) % static_cast<std::uint64_t>(gap / 3 + 1));
  return momentSeconds(m) - static_cast<std::int64_t>(sizes.callers - index) * gap + jitter;
}

}  // namespace

static_assert(kCallStillOn + 1 == kCalls.size(), "the caller still on makes the last handcrafted call");

std::uint32_t handcraftedCallCount() { return static_cast<std::uint32_t>(kCalls.size()); }

CallValues sampleCall(const SampleMoment& m, const SampleSizes& sizes, std::uint32_t index) {
  const std::int64_t logon = callLogon(m, sizes, index);
  const std::int64_t duration = 3 * kMinute + static_cast<std::int64_t>(chance(13, index) % (50 * kMinute));
  CallValues call;
  call.callNumber = kFirstCallNumber + static_cast<std::int32_t>(index);
  call.logonTime = storedTime(logon);
  call.logoffTime = storedTime(logon + duration);
  std::uint32_t user = 0;
  if (index < kCalls.size()) {
    const CallSeed& s = kCalls[index];
    user = s.user;
    call.nodeNumber = s.node;
    call.callSpeed = s.speed;
    call.newUser = s.newUser;
    call.hidden = s.hidden;
  } else {
    // User 0, the sysop, is taken only when the sample has no other user.
    user = sizes.users > 1 ? 1 + static_cast<std::uint32_t>(chance(14, index) % (sizes.users - 1)) : 0;
    call.nodeNumber = static_cast<std::uint8_t>(1 + index % nodeCountForCalls(sizes));
    call.callSpeed = pick(kSpeeds, chance(15, index));
    call.newUser = index % 97 == 0;
  }
  const UserValues u = sampleUser(m, user);
  call.userNumber = static_cast<std::int32_t>(user);
  call.userName = u.userName;
  call.location = u.location;
  return call;
}

CallValues sampleCall(const SampleMoment& m, const SampleSizes& sizes, std::uint32_t index, const BbsLayouts& layouts) {
  CallValues call = sampleCall(m, sizes, index);
  // Must come after the lookup of name and location, which goes by user index: user 10 becomes
  // record 11 where record 0 is the template.
  call.userNumber = static_cast<std::int32_t>(userRecordOf(static_cast<std::uint32_t>(call.userNumber), layouts));
  if (index == kCallStillOn && layouts.zeroLogoffIsOnline) call.logoffTime = 0;
  return call;
}

}  // namespace webtally
