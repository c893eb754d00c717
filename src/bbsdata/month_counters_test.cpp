#include "bbsdata/month_counters.h"

#include <string>

#include <gtest/gtest.h>

#include "support/record_builder.h"

namespace webtally {
namespace {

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

}  // namespace
}  // namespace webtally
