#include "bbsdata/kept_callers.h"

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/record_builder.h"

namespace webtally {
namespace {

// A LASTON.DAT call, laid out at offsets written out here: node 0, name 1,
// call number 69, user number 73, logon time 81, logoff time 85.
struct Call {
  std::uint8_t node;
  std::int32_t user;
  std::int32_t logon;
  std::int32_t logoff;
  std::string name;
  std::int32_t number = 0;
};

std::string bytesOf(const Call& c) {
  return TestRecord(128)
      .u8(0, c.node)
      .text(1, c.name)
      .s32(69, c.number)
      .s32(73, c.user)
      .s32(81, c.logon)
      .s32(85, c.logoff)
      .bytes();
}

std::vector<std::uint8_t> fileOf(const std::vector<Call>& calls) {
  std::string bytes;
  for (const Call& c : calls) bytes += bytesOf(c);
  return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

// The names of the calls in `bytes`, with "+" after one whose logoff time
// is set: "A B+ C".
std::string namesOf(const std::vector<std::uint8_t>& bytes) {
  std::string names;
  for (std::size_t at = 0; at + 128 <= bytes.size(); at += 128) {
    if (!names.empty()) names += ' ';
    names.append(reinterpret_cast<const char*>(bytes.data() + at + 2), bytes[at + 1]);
    if (bytes[at + 85] != 0) names += '+';
  }
  return names;
}

const Call a{1, 10, 1000, 1100, "A"};
const Call b{2, 11, 2000, 2100, "B"};
const Call bOnline{2, 11, 2000, 0, "B"};
const Call c{1, 12, 3000, 3100, "C"};
const Call d{1, 10, 4000, 4100, "D"};

TEST(KeptCallersTest, MergeKeepsEachCallOnceOldestFirst) {
  struct Case {
    const char* name;
    std::vector<Call> kept;
    std::vector<Call> today;
    std::size_t limit;
    std::string merged;
  };
  const std::vector<Case> cases = {
      {"nothing kept yet", {}, {a, b}, 100, "A+ B+"},
      {"LASTON.DAT emptied overnight", {a, b}, {}, 100, "A+ B+"},
      {"a run again the same day", {a, b}, {a, b}, 100, "A+ B+"},
      {"the next day's calls go after the kept ones", {a, b}, {c, d}, 100, "A+ B+ C+ D+"},
      {"a logoff after the last run replaces the call", {a, bOnline}, {a, b, c}, 100, "A+ B+ C+"},
      {"an earlier state of a call does not", {a, b}, {bOnline}, 100, "A+ B+"},
      {"only the last ones are kept", {a, b, c}, {d}, 2, "C+ D+"},
      {"a call dropped as the oldest stays dropped", {b, c}, {a, b, c, d}, 3, "B+ C+ D+"},
      {"and goes before the kept ones while there is room", {b, c}, {a, b, c, d}, 100, "A+ B+ C+ D+"},
      {"the same node and logon time by another user is another call", {a}, {{1, 99, 1000, 1100, "X"}}, 100, "A+ X+"},
      {"two calls alike are two calls", {a, a}, {a, a}, 100, "A+ A+"},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.name);
    EXPECT_EQ(namesOf(mergeCallers(fileOf(t.kept), fileOf(t.today), y2kLayouts().lastCallers, t.limit)), t.merged);
  }
}

TEST(KeptCallersTest, ALaterCallNumberReplacesTheKeptCall) {
  Call later = a;
  later.number = 5;
  later.name = "A2";
  EXPECT_EQ(namesOf(mergeCallers(fileOf({a}), fileOf({later}), y2kLayouts().lastCallers, 100)), "A2+");
  EXPECT_EQ(namesOf(mergeCallers(fileOf({later}), fileOf({a}), y2kLayouts().lastCallers, 100)), "A2+");
}

TEST(KeptCallersTest, WhatMakesSenseAsKeptCalls) {
  const LastCallerLayout& layout = y2kLayouts().lastCallers;
  const auto sense = [&](const std::string& bytes) {
    return keptCallersMakeSense(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), layout);
  };
  EXPECT_TRUE(sense(""));
  EXPECT_TRUE(sense(bytesOf(a) + bytesOf(b)));
  EXPECT_TRUE(sense(TestRecord(128).text(1, std::string(36, 'N')).text(38, std::string(30, 'L')).bytes()));
  EXPECT_FALSE(sense(bytesOf(a) + "x"));
  EXPECT_FALSE(sense(TestRecord(128).u8(1, 37).bytes()));
  EXPECT_FALSE(sense(bytesOf(a) + TestRecord(128).u8(38, 31).bytes()));
}

TEST(KeptCallersTest, AtLeastAHundredAreKept) {
  EXPECT_EQ(keptCallersLimit(10), 100u);
  EXPECT_EQ(keptCallersLimit(0), 100u);
  EXPECT_EQ(keptCallersLimit(-5), 100u);
  EXPECT_EQ(keptCallersLimit(250), 250u);
}

}  // namespace
}  // namespace webtally
