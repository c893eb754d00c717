#include "bbsdata/top_lists.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/record_builder.h"

namespace webtally {
namespace {

// A user's counters, as a test sets them.
struct Counts {
  std::int32_t calls = 0;
  std::int32_t posts = 0;
  std::int32_t uploadKb = 0;
  std::int32_t downloadKb = 0;
  std::int32_t filePoints = 0;
};

struct User {
  Counts counts;
  bool deleted = false;
  bool lockedOut = false;
};

// Renegade Y2K's 512-byte record: status flags 362 (locked out 0x01,
// deleted 0x02), KB up 399, KB down 403, calls 435 and posts 437 as 16-bit
// words.
std::string y2kRecord(const User& u) {
  return TestRecord(512)
      .u8(362, static_cast<std::uint8_t>((u.lockedOut ? 0x01 : 0) | (u.deleted ? 0x02 : 0)))
      .s32(399, u.counts.uploadKb)
      .s32(403, u.counts.downloadKb)
      .u16(435, static_cast<std::uint16_t>(u.counts.calls))
      .u16(437, static_cast<std::uint16_t>(u.counts.posts))
      .bytes();
}

// Renegade 1.19 to 1.40's 562-byte record: status flags 560, KB up 490, KB
// down 494, calls 498, posts 502, file points 530, all 32-bit.
std::string r119Record(const User& u) {
  return TestRecord(562)
      .u8(560, static_cast<std::uint8_t>((u.lockedOut ? 0x01 : 0) | (u.deleted ? 0x02 : 0)))
      .s32(490, u.counts.uploadKb)
      .s32(494, u.counts.downloadKb)
      .s32(498, u.counts.calls)
      .s32(502, u.counts.posts)
      .s32(530, u.counts.filePoints)
      .bytes();
}

RecordBytes bytesOf(const std::string& record) {
  return {reinterpret_cast<const std::uint8_t*>(record.data()), record.size()};
}

// The record indexes a list ranks, best first, of `users` (record 0 first)
// read with `layouts`.
std::vector<std::int64_t> rank(const BbsLayouts& layouts, const char* list, std::size_t length,
                               const std::vector<User>& users) {
  TopRanking ranking(*topListNamed(list), length);
  for (std::size_t i = 0; i < users.size(); ++i) {
    const std::string record = &layouts == &y2kLayouts() ? y2kRecord(users[i]) : r119Record(users[i]);
    const UserView view(bytesOf(record), layouts.users);
    const auto index = static_cast<std::int64_t>(i);
    if (rankedUser(index, view)) ranking.offer(index, countersOf(view), view);
  }
  std::vector<std::int64_t> indexes;
  for (const TopEntry& entry : ranking.ranked()) indexes.push_back(entry.index);
  return indexes;
}

TEST(TopListsTest, RanksAsTheBoardDoes) {
  const User sysop{.counts = {.calls = 900, .posts = 900}};
  struct Case {
    const char* name;
    const BbsLayouts& layouts;
    const char* list;
    std::size_t length;
    std::vector<User> users;
    std::vector<std::int64_t> ranked;
  };
  const std::vector<Case> cases = {
      {"largest first, record 0 left out",
       y2kLayouts(),
       "calls",
       10,
       {sysop, {.counts = {.calls = 3}}, {.counts = {.calls = 7}}, {.counts = {.calls = 5}}},
       {2, 3, 1}},
      {"ties keep record order, also at the cut",
       v119Layouts(),
       "calls",
       2,
       {sysop, {.counts = {.calls = 4}}, {.counts = {.calls = 9}}, {.counts = {.calls = 4}}, {.counts = {.calls = 4}}},
       {2, 1}},
      {"only the best N kept",
       v119Layouts(),
       "posts",
       2,
       {sysop, {.counts = {.posts = 1}}, {.counts = {.posts = 2}}, {.counts = {.posts = 3}}, {.counts = {.posts = 4}}},
       {4, 3}},
      {"deleted and locked-out users left out",
       v119Layouts(),
       "calls",
       10,
       {sysop,
        {.counts = {.calls = 8}, .deleted = true},
        {.counts = {.calls = 2}},
        {.counts = {.calls = 9}, .lockedOut = true}},
       {2}},
      {"values of 0 or less left out",
       v119Layouts(),
       "calls",
       10,
       {sysop, {.counts = {.calls = 0}}, {.counts = {.calls = -5}}, {.counts = {.calls = 1}}},
       {3}},
      {"a Y2K word of 65535 is the largest count, not -1",
       y2kLayouts(),
       "calls",
       10,
       {sysop, {.counts = {.calls = 2}}, {.counts = {.calls = 65535}}},
       {2, 1}},
      {"a ratio with 0 below the line ranks as divided by 1",
       v119Layouts(),
       "ratio",
       10,
       {sysop,
        {.counts = {.uploadKb = 300, .downloadKb = 100}},
        {.counts = {.uploadKb = 200, .downloadKb = 0}},
        {.counts = {.uploadKb = 0, .downloadKb = 50}}},
       {2, 1}},
      {"ratios compared exactly",
       v119Layouts(),
       "ratio",
       10,
       {sysop, {.counts = {.uploadKb = 2, .downloadKb = 3}}, {.counts = {.uploadKb = 666, .downloadKb = 1000}}},
       {1, 2}},
      {"posts per call",
       y2kLayouts(),
       "postspercall",
       10,
       {sysop, {.counts = {.calls = 10, .posts = 5}}, {.counts = {.calls = 2, .posts = 3}}},
       {2, 1}},
      {"no file points on a Y2K board",
       y2kLayouts(),
       "filepoints",
       10,
       {sysop, {.counts = {.calls = 3, .filePoints = 40}}},
       {}},
      {"file points on 1.19", v119Layouts(), "filepoints", 10, {sysop, {.counts = {.filePoints = 40}}}, {1}},
      {"a length of 0 lists nobody", v119Layouts(), "calls", 0, {sysop, {.counts = {.calls = 1}}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(rank(c.layouts, c.list, c.length, c.users), c.ranked);
  }
}

TEST(TopListsTest, ShowsValuesAndFindsNames) {
  EXPECT_EQ(topValueText({.above = 5}, false), "5");
  EXPECT_EQ(topValueText({.above = 5, .below = 2}, true), "2.50");
  EXPECT_EQ(topValueText({.above = 2, .below = 3}, true), "0.66");
  EXPECT_EQ(topValueText({.above = 2147483647, .below = 1}, true), "2147483647.00");
  EXPECT_EQ(topListNamed("UploadKB"), topListNamed("uploadkb"));
  EXPECT_EQ(topListNamed("caller"), nullptr);
  EXPECT_EQ(nearestTopListName("caller"), "calls");
  EXPECT_EQ(nearestTopListName("DOWNLOADSKB"), "downloadkb");
}

TEST(TopListsTest, AMonthCountsWhatEachTotalRose) {
  UserCounters then{};
  UserCounters now{};
  then[0] = 10;  // calls
  now[0] = 14;
  then[1] = 7;  // posts, lowered by the sysop
  now[1] = 3;
  now[2] = 2;  // e-mail, none at the month's start
  const UserCounters since = countersSince(now, then);
  EXPECT_EQ(since[0], 4);
  EXPECT_EQ(since[1], 0);
  EXPECT_EQ(since[2], 2);
}

// Random bytes, so that 16-bit words of 32768 and more and negative 32-bit
// totals come up, in records of each layout in turn, all read by one
// reader (which looks the fields up again for each new layout), some
// records cut short of their layout's size.
TEST(TopListsTest, TheCountersReaderReadsWhatCountersOfReads) {
  UserLayout signedCalls = y2kLayouts().users;
  signedCalls.fields[static_cast<std::size_t>(UserField::calls)].kind = ValueKind::s16;
  const UserLayout* layouts[] = {&y2kLayouts().users, &v119Layouts().users, &signedCalls};
  std::mt19937 rng(1977);
  CountersReader read;
  for (int round = 0; round < 600; ++round) {
    const UserLayout& layout = *layouts[round % 3];
    std::string record(rng() % 8 == 0 ? rng() % layout.size : layout.size, '\0');
    for (char& c : record) c = static_cast<char>(rng());
    SCOPED_TRACE(std::string(layout.name) + " record of " + std::to_string(record.size()) + " bytes, round " +
                 std::to_string(round));
    const UserView user(bytesOf(record), layout);
    EXPECT_EQ(read(user), countersOf(user));
  }
}

// What a list should keep, by its definition: every value above 0 sorted,
// the larger first, of equal values the earlier record, cut at `length`.
// An entry as the record index and the value's two counts.
using Kept = std::array<std::int64_t, 3>;

std::vector<Kept> bestByDefinition(const TopListDef& list, std::size_t length, const std::vector<UserCounters>& users) {
  std::vector<Kept> all;
  for (std::size_t i = 0; i < users.size(); ++i) {
    const TopValue value = topValueOf(list, users[i]);
    if (value.above > 0) all.push_back({static_cast<std::int64_t>(i), value.above, value.below});
  }
  std::stable_sort(all.begin(), all.end(), [](const Kept& a, const Kept& b) {
    return rankedBefore({.above = a[1], .below = a[2]}, {.above = b[1], .below = b[2]});
  });
  all.resize(std::min(all.size(), length));
  return all;
}

std::vector<Kept> keptBy(const TopRanking& ranking) {
  std::vector<Kept> kept;
  for (const TopEntry& entry : ranking.ranked()) kept.push_back({entry.index, entry.value.above, entry.value.below});
  return kept;
}

// Small counts, so that ties (at the cut too) and values of 0 or less come
// up often; every list, short and long; users offered to one ranking, and
// the same users split in two, the later part absorbed, with the rankings
// cleared and used again between rounds.
TEST(TopListsTest, ARankingKeepsWhatSortingEveryUserWouldKeep) {
  std::mt19937 rng(2027);
  const std::string record(v119Layouts().users.size, '\0');
  const UserView user(bytesOf(record), v119Layouts().users);
  for (const TopListDef& list : topLists()) {
    for (const std::size_t length : {0, 1, 3, 10}) {
      TopRanking whole(list, length);
      TopRanking early(list, length);
      TopRanking later(list, length);
      for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(std::string(list.name) + ", length " + std::to_string(length) + ", round " +
                     std::to_string(round));
        std::vector<UserCounters> users(rng() % 40);
        for (UserCounters& counters : users) {
          for (std::int64_t& count : counters) count = static_cast<std::int64_t>(rng() % 7) - 1;
        }
        const std::size_t split = users.empty() ? 0 : rng() % users.size();
        whole.clear();
        early.clear();
        later.clear();
        for (std::size_t i = 0; i < users.size(); ++i) {
          const auto index = static_cast<std::int64_t>(i);
          whole.offer(index, users[i], user);
          (i < split ? early : later).offer(index, users[i], user);
        }
        early.absorb(later);
        const auto expected = bestByDefinition(list, length, users);
        EXPECT_EQ(keptBy(whole), expected);
        EXPECT_EQ(keptBy(early), expected);
      }
    }
  }
}

}  // namespace
}  // namespace webtally
