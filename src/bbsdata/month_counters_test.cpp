/*
 * Checks the records that keep a month's user counters: the header, the baseline read back for a
 * user, and the mark that stands for a handle. User records are built in memory, viewed through
 * the Y2K layout and passed to appendMonthUser; the kept bytes then go to monthBaseline or are
 * read directly. The marks are also computed here by a separate function, so a change to the hash
 * shows as a failure.
 */
#include "bbsdata/month_counters.h"

#include <cstdint>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "support/record_builder.h"

namespace webtally {
namespace {

// Borrows the string's bytes, so `record` must outlive the result and the views made on it.
RecordBytes bytesOf(const std::string& record) {
  return {reinterpret_cast<const std::uint8_t*>(record.data()), record.size()};
}

// A Y2K user: handle 0, first on 297, calls 435 (a 16-bit word).
std::string y2kUser(const char* handle, std::int32_t firstOn, std::uint16_t calls) {
  return TestRecord(512).text(0, handle).s32(297, firstOn).u16(435, calls).bytes();
}

TEST(MonthCountersTest, HeaderReadsBackAndOtherBytesAreNoHeader) {
  const std::string header = monthHeaderBytes({.month = 202701, .since = "01-03-2027"});
  ASSERT_EQ(header.size(), kMonthRecordSize);
  const std::optional<MonthHeader> read = readMonthHeader(bytesOf(header));
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(read->month, 202701);
  EXPECT_EQ(read->since, "01-03-2027");

  struct Case {
    const char* name;
    std::string bytes;
  };
  // Only the first byte differs from a header that reads well, so the mark alone must cause the
  // refusal.
  std::string wrongMark = header;
  wrongMark[0] = 'X';
  const std::vector<Case> cases = {
      {"zeros", std::string(kMonthRecordSize, '\0')},
      {"another mark", wrongMark},
      {"month 13", monthHeaderBytes({.month = 202713, .since = "01-03-2027"})},
      {"short", header.substr(0, 20)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(readMonthHeader(bytesOf(c.bytes)).has_value());
  }
  // The year times 100 plus the month: 2027 * 100 + 2 = 202702; the day drops out.
  EXPECT_EQ(monthOfDate("02-28-2027"), 202702);
}

TEST(MonthCountersTest, ABaselineIsKeptOnlyForTheSameUser) {
  const std::string zaphod = y2kUser("ZAPHOD", 1000, 65535);
  const UserView keptUser(bytesOf(zaphod), y2kLayouts().users);
  std::string kept;
  appendMonthUser(kept, keptUser, countersOf(keptUser));
  ASSERT_EQ(kept.size(), kMonthRecordSize);
  struct Case {
    const char* name;
    std::string now;
    std::int64_t calls;
  };
  // `calls` is the baseline expected. Each present record holds 9 calls, so 65535 can only come
  // from the kept one; read as a signed word it would be -1.
  const std::vector<Case> cases = {
      {"the same user, 65535 kept as it is", y2kUser("ZAPHOD", 1000, 9), 65535},
      {"the handle in another case", y2kUser("Zaphod", 1000, 9), 65535},
      {"another handle in the record", y2kUser("TRILLIAN", 1000, 9), 0},
      {"another first-on day", y2kUser("ZAPHOD", 2000, 9), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const UserView now(bytesOf(c.now), y2kLayouts().users);
    EXPECT_EQ(monthBaseline(bytesOf(kept), now)[0], c.calls);
  }
}

// The mark of a handle, as the kept files hold it: FNV-1a over its bytes,
// "a".."z" made capitals first.
std::uint32_t markByDefinition(const std::string& handle) {
  std::uint32_t hash = 2166136261u;
  for (const char c : handle) {
    // Where char is signed, a byte of 128 or more would otherwise widen to a negative number and
    // change the hash's upper bits too.
    const auto byte = static_cast<std::uint8_t>(c);
    hash ^= byte >= 'a' && byte <= 'z' ? byte - 'a' + 'A' : byte;
    hash *= 16777619u;
  }
  return hash;
}

// Every byte value comes up in the handles (those next to the letters,
// "@", "[", "`" and "{", and those of 128 and more, among them), and a
// handle of none.
TEST(MonthCountersTest, AHandleIsMarkedAsFilesAlreadyKeptMarkedIt) {
  const auto markOf = [](const std::string& handle) {
    const std::string record = TestRecord(512).text(0, handle).bytes();
    std::string kept;
    appendMonthUser(kept, UserView(bytesOf(record), y2kLayouts().users), UserCounters{});
    // The mark is the first four bytes of the kept record; readS32 gives it signed, hence the
    // cast.
    return static_cast<std::uint32_t>(readS32(bytesOf(kept), 0));
  };
  std::mt19937 rng(1984);
  for (int round = 0; round < 300; ++round) {
    // Round 0 tests the empty handle, the others 1 to 36 characters.
    std::string handle(round == 0 ? 0 : 1 + rng() % 36, '\0');
    for (char& c : handle) c = static_cast<char>(1 + rng() % 255);
    SCOPED_TRACE("round " + std::to_string(round));
    EXPECT_EQ(markOf(handle), markByDefinition(handle));
  }
  // Marks as files already kept hold them.
  EXPECT_EQ(markOf(""), 0x811c9dc5u);
  // Fixed values catch a mistake made alike in the code and in markByDefinition.
  EXPECT_EQ(markOf("Zaphod"), 0x4e57f977u);
  EXPECT_EQ(markOf("ZAPHOD"), 0x4e57f977u);
}

}  // namespace
}  // namespace webtally
