/*
 * Checks the merging, checking and repairing of kept caller records on records built in memory,
 * with no file read. A test lists calls as Call values, fileOf turns them into the raw bytes the
 * functions take, and namesOf or logoffOf turns the result back into something short to compare.
 * The record offsets are spelled out here instead of being taken from the layouts, so a layout
 * that drifts from them makes the tests fail. The sample calls are shared constants, and a test
 * that needs a variant copies one first.
 */
#include "bbsdata/kept_callers.h"

#include <chrono>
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

// The location is not set, so its length byte does not stand in the way when callMakesSense looks
// at the texts.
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

// The records follow each other with no header or gap, so the order of `calls` is the order in the
// file, oldest first.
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
    // The low byte of the logoff time stands for the whole number: 1100 is 0x044C, so byte 85
    // holds 0x4C.
    if (bytes[at + 85] != 0) names += '+';
  }
  return names;
}

const Call a{1, 10, 1000, 1100, "A"};
const Call b{2, 11, 2000, 2100, "B"};
// Same node, user and logon time as `b`, so a merge takes the two for one call; the logoff of 0
// makes this the earlier state.
const Call bOnline{2, 11, 2000, 0, "B"};
const Call c{1, 12, 3000, 3100, "C"};
// Node and user are those of `a`; the logon time alone makes it another call.
const Call d{1, 10, 4000, 4100, "D"};

TEST(KeptCallersTest, MergeKeepsEachCallOnceOldestFirst) {
  struct Case {
    const char* name;
    std::vector<Call> kept;
    std::vector<Call> today;
    std::size_t limit;
    std::string merged;
  };
  // In the case with limit 3, B is the first call of today that is already kept, so A goes in
  // before it and D after C. That makes four calls, and the limit then drops the first, which is A
  // again. With limit 100 the same merge shows A.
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
    EXPECT_EQ(namesOf(mergeCallers(fileOf(t.kept), fileOf(t.today), y2kLayouts(), t.limit)), t.merged);
  }
}

// The name is no part of what identifies a call, so it tells which of the two records survived.
// Both logoff times are 1100, which leaves the call numbers 0 and 5 to decide, whichever side the
// later state comes from.
TEST(KeptCallersTest, ALaterCallNumberReplacesTheKeptCall) {
  Call later = a;
  later.number = 5;
  later.name = "A2";
  EXPECT_EQ(namesOf(mergeCallers(fileOf({a}), fileOf({later}), y2kLayouts(), 100)), "A2+");
  EXPECT_EQ(namesOf(mergeCallers(fileOf({later}), fileOf({a}), y2kLayouts(), 100)), "A2+");
}

TEST(KeptCallersTest, WhatMakesSenseAsACall) {
  const LastCallerLayout& layout = y2kLayouts().lastCallers;
  struct Case {
    const char* name;
    std::string record;
    bool sense;
  };
  // The lengths 36 and 30 just fill the name and location, and 37 and 31 are one too many. The
  // logon time of 5 is there only because 0 would fail the record by itself.
  const std::vector<Case> cases = {
      {"a call", bytesOf(a), true},
      {"texts that fill their fields",
       TestRecord(128).s32(81, 5).text(1, std::string(36, 'N')).text(38, std::string(30, 'L')).bytes(), true},
      {"a name longer than its field", TestRecord(128).s32(81, 5).u8(1, 37).bytes(), false},
      {"a location longer than its field", TestRecord(128).s32(81, 5).u8(38, 31).bytes(), false},
      {"no logon time (a hole of a sparse file)", TestRecord(128).bytes(), false},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.name);
    const std::vector<std::uint8_t> bytes(t.record.begin(), t.record.end());
    EXPECT_EQ(callMakesSense(bytes, layout), t.sense);
  }
}

TEST(KeptCallersTest, ABadKeptRecordIsLeftOutAlone) {
  std::vector<std::uint8_t> bytes = fileOf({a, b});
  const std::string bad = TestRecord(128).s32(81, 5).u8(1, 200).bytes();
  // Placed between the two good records, so that B has to move down over the gap.
  bytes.insert(bytes.begin() + 128, bad.begin(), bad.end());
  EXPECT_EQ(leaveOutNonsense(bytes, y2kLayouts().lastCallers), 1u);
  EXPECT_EQ(namesOf(bytes), "A+ B+");
}

TEST(KeptCallersTest, TextsBeyondTheirFieldAreCutToIt) {
  std::string record = TestRecord(128).s32(81, 5).u8(1, 200).u8(38, 31).bytes() + bytesOf(a);
  std::vector<std::uint8_t> bytes(record.begin(), record.end());
  // Both texts of the first record are cut, yet it counts once, as records are counted and not
  // texts.
  EXPECT_EQ(cutTextsToFit(bytes, y2kLayouts().lastCallers), 1u);
  EXPECT_EQ(bytes[1], 36);
  EXPECT_EQ(bytes[38], 30);
  EXPECT_TRUE(callMakesSense(std::span(bytes).first(128), y2kLayouts().lastCallers));
  // The length byte of the second record's name, which already fitted and must stay as it was.
  EXPECT_EQ(bytes[129], 1);
}

// On a board where a logoff of 0 means on line, a call kept while on line
// and gone from LASTON.DAT is over at an unknown time; still there, it is
// on line, and merging other kept calls concludes nothing.
TEST(KeptCallersTest, AnOnLineCallGoneFromTheBoardHasAnUnknownLogoff) {
  const auto logoffOf = [](const std::vector<std::uint8_t>& bytes, std::size_t index) {
    return LastCallerView(RecordBytes(bytes.data() + index * 128, 128), v119Layouts().lastCallers)
        .number(LastCallerField::logoffTime);
  };
  // B is user 11 on node 2.
  const OnNode bOnHisNode = [](std::int32_t node, std::int32_t user) { return node == 2 && user == 11; };
  const OnNode bOnAnotherNode = [](std::int32_t node, std::int32_t user) { return node == 3 && user == 11; };
  struct Case {
    const char* name;
    std::vector<Call> today;
    TodayIs todayIs;
    const BbsLayouts& layouts;
    OnNode onNode;
    std::int32_t logoff;
  };
  // The kept calls are A, logged off at 1100, and B, still on line. A is missing from LASTON.DAT
  // in every case too, but keeps its 1100, since only a logoff of 0 can become kUnknownLogoff.
  const std::vector<Case> cases = {
      {"LASTON.DAT emptied", {}, TodayIs::theBoard, v119Layouts(), {}, kUnknownLogoff},
      {"still in LASTON.DAT", {bOnline}, TodayIs::theBoard, v119Layouts(), {}, 0},
      {"logged off since", {b}, TodayIs::theBoard, v119Layouts(), {}, 2100},
      {"his node still shows him", {}, TodayIs::theBoard, v119Layouts(), bOnHisNode, 0},
      {"another node shows him (another call)", {}, TodayIs::theBoard, v119Layouts(), bOnAnotherNode, kUnknownLogoff},
      {"other kept calls", {}, TodayIs::moreKeptCalls, v119Layouts(), {}, 0},
      {"a board where 0 is no logoff", {}, TodayIs::theBoard, y2kLayouts(), {}, 0},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.name);
    const std::vector<std::uint8_t> merged =
        mergeCallers(fileOf({a, bOnline}), fileOf(t.today), t.layouts, 100, t.todayIs, t.onNode);
    // Stops the test here on a wrong size, because logoffOf reads both records without checking
    // that they exist.
    ASSERT_EQ(merged.size(), 256u);
    EXPECT_EQ(logoffOf(merged, 0), 1100);
    EXPECT_EQ(logoffOf(merged, 1), t.logoff);
  }
  // A call whose logoff was unknown and that LASTON.DAT shows on line again
  // is on line.
  const std::vector<std::uint8_t> unknown = mergeCallers(fileOf({bOnline}), {}, v119Layouts(), 100);
  // The unknown logoff is -1, and 0 is not below it, so today's record does not count as the older
  // state and replaces the kept one.
  EXPECT_EQ(logoffOf(mergeCallers(unknown, fileOf({bOnline}), v119Layouts(), 100), 0), 0);
}

// Merging matches calls by their key, not by a look at every kept call for
// each call of today: the largest list a board keeps merges at once.
TEST(KeptCallersTest, MergingTakesLinearTime) {
  std::vector<Call> kept;
  std::vector<Call> today;
  for (std::int32_t i = 0; i < 30000; ++i) {
    kept.push_back({1, i, 100000 + i, 200000 + i, "K"});
    today.push_back({2, i, 100000 + i, 200000 + i, "T"});
  }
  const std::vector<std::uint8_t> keptBytes = fileOf(kept);
  // Today starts with all the kept calls and goes on with as many new ones on node 2, so both the
  // lookup and the insertion are exercised 30000 times.
  std::vector<std::uint8_t> todayBytes = fileOf(kept);
  const std::vector<std::uint8_t> more = fileOf(today);
  todayBytes.insert(todayBytes.end(), more.begin(), more.end());
  const auto start = std::chrono::steady_clock::now();
  // The merge links 60000 calls and returns the last 32767: the 27233 oldest go, leaving 2767 of
  // the kept calls and all 30000 new ones.
  const std::vector<std::uint8_t> merged = mergeCallers(keptBytes, todayBytes, y2kLayouts(), 32767);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  EXPECT_EQ(merged.size(), 32767u * 128u);
}

TEST(KeptCallersTest, AtLeastAHundredAreKept) {
  EXPECT_EQ(keptCallersLimit(10), 100u);
  EXPECT_EQ(keptCallersLimit(0), 100u);
  // A negative length must count as 0 before it becomes unsigned, or it would turn into a huge
  // limit.
  EXPECT_EQ(keptCallersLimit(-5), 100u);
  EXPECT_EQ(keptCallersLimit(250), 250u);
}

}  // namespace
}  // namespace webtally
