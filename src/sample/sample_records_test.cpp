/*
 * Builds one record of several kinds in the default layouts and compares single bytes and numbers
 * with offsets written out by hand. The helpers decode the bytes on their own, without the layout
 * code, so a mistake there cannot cancel itself out.
 */
#include "sample/sample_records.h"

#include <cstdint>
#include <string>

#include <gtest/gtest.h>

namespace webtally {
namespace {

std::uint32_t le16(const BuiltRecord& r, std::size_t at) { return r.at(at) | (r.at(at + 1) << 8); }

// The top byte is cast before its shift because 0x80 or more, moved up 24 bits, does not fit a
// signed int.
std::uint32_t le32(const BuiltRecord& r, std::size_t at) {
  return r.at(at) | (r.at(at + 1) << 8) | (r.at(at + 2) << 16) | (static_cast<std::uint32_t>(r.at(at + 3)) << 24);
}

// The byte at `at` is the length and the characters start right after it.
std::string text(const BuiltRecord& r, std::size_t at) {
  return std::string(r.begin() + static_cast<long>(at) + 1, r.begin() + static_cast<long>(at) + 1 + r.at(at));
}

// The offsets are Renegade's, written out here rather than taken from the
// layouts, so a layout that moves a field fails.
TEST(SampleRecordsTest, FieldsLandAtTheirOffsets) {
  UserValues user;
  user.location = "Tampa, FL";
  // Four different bytes, so a wrong byte order shows: reversed, this would read 0x04030201.
  user.birthDate = 0x01020304;
  user.deleted = true;
  user.sex = 'F';
  const BuiltRecord userRecord = buildUser(user);
  NodeValues node;
  node.nodeUser = 65535;
  node.invisible = true;
  const BuiltRecord nodeRecord = buildNode(node);
  DayValues day;
  day.historyDate = "07-03-2024";
  // More than one byte holds: 300 is stored as 2C 01 00 00.
  day.callers = 300;
  const BuiltRecord dayRecord = buildDay(day);
  CallValues call;
  call.hidden = true;
  // Does not fit 16 bits, so a field written too narrow fails.
  call.callSpeed = 115200;
  const BuiltRecord callRecord = buildCall(call);
  BbsValues bbs;
  bbs.bbsName = "Amber Static";
  bbs.description2 = "second line";
  const BuiltRecord bbsRecord = buildBbs(bbs);

  struct Case {
    const char* name;
    // Only a reference; the records above have to outlive the table.
    const BuiltRecord& record;
    std::size_t size;
    std::size_t offset;
    std::uint32_t expected;
    int width;  // 1, 2 or 4 bytes, little-endian
  };
  const Case cases[] = {
      {"user location length", userRecord, 512, 105, 9, 1},
      {"user birthDate", userRecord, 512, 293, 0x01020304, 4},
      {"user flags", userRecord, 512, 362, 0x02, 1},
      {"user sex", userRecord, 512, 394, 'F', 1},
      {"nodeUser", nodeRecord, 198, 0, 65535, 2},
      {"node flags", nodeRecord, 198, 98, 0x20, 1},
      {"history date length", dayRecord, 65, 0, 10, 1},
      {"history callers", dayRecord, 65, 25, 300, 4},
      {"call speed", callRecord, 128, 77, 115200, 4},
      {"call hidden", callRecord, 128, 90, 1, 1},
      {"call new user", callRecord, 128, 89, 0, 1},
      {"bbs name length", bbsRecord, 603, 8, 12, 1},
      {"bbs second description length", bbsRecord, 603, 292, 11, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A wrong size ends the test here, before at() could throw on an offset past the end.
    ASSERT_EQ(c.record.size(), c.size);
    const std::uint32_t actual = c.width == 1   ? c.record.at(c.offset)
                                 : c.width == 2 ? le16(c.record, c.offset)
                                                : le32(c.record, c.offset);
    EXPECT_EQ(actual, c.expected);
  }
  EXPECT_EQ(text(userRecord, 105), "Tampa, FL");
  EXPECT_EQ(text(dayRecord, 0), "07-03-2024");
  EXPECT_EQ(text(bbsRecord, 292), "second line");
}

}  // namespace
}  // namespace webtally
