/*
 * Checks byte order, clipping at the record's end and the handling of counted texts, using small
 * records written out byte by byte.
 */
#include "bbsdata/byte_fields.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace webtally {
namespace {

TEST(ByteFieldsTest, ReadsLittleEndianIntegers) {
  const std::vector<std::uint8_t> rec = {0xFF, 0xFF, 0xFF, 0xFF, 0x34, 0x12, 0x00, 0x80};
  EXPECT_EQ(readU16(rec, 0), 65535);
  EXPECT_EQ(readS16(rec, 0), -1);
  EXPECT_EQ(readS32(rec, 0), -1);
  EXPECT_EQ(readU16(rec, 4), 0x1234);
  // The last byte, 0x80, is the highest one and carries the sign, so the result is negative.
  EXPECT_EQ(readS32(rec, 4), static_cast<std::int32_t>(0x80001234u));
}

TEST(ByteFieldsTest, ReadsNothingPastTheRecord) {
  const std::vector<std::uint8_t> rec = {0x01, 0x02, 0x03};
  EXPECT_EQ(readU8(rec, 3), 0);
  EXPECT_EQ(readU16(rec, 2), 0x03);  // the missing high byte counts as zero
  EXPECT_EQ(readS32(rec, 100), 0);
}

TEST(ByteFieldsTest, CountedStringUsesItsLengthByteWithinTheRecord) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> record;
    std::size_t offset;
    std::string text;
  };
  // The third case starts at offset 1, where the length byte is 4; the 1 before it must play no
  // part. The last case gives its expected text a length of 3, since a plain literal would end at
  // the NUL.
  const std::vector<Case> cases = {
      {"length byte as it stands", {3, 'a', 'b', 'c', 'd'}, 0, "abc"},
      {"empty", {0, 'a'}, 0, ""},
      {"reaches past the next field but not the record", {1, 4, 'w', 'x', 'y', 'z'}, 1, "wxyz"},
      {"cut at the record's end", {200, 'a', 'b'}, 0, "ab"},
      {"length byte is the last byte", {'a', 9}, 1, ""},
      {"offset outside the record", {1, 'a'}, 5, ""},
      {"keeps NUL and high bytes", {3, 0, 0x81, 0xFF}, 0, std::string("\0\x81\xFF", 3)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(std::string(readCountedText(c.record, c.offset)), c.text);
  }
}

TEST(ByteFieldsTest, WritingACountedStringKeepsTheBytesAfterIt) {
  std::vector<std::uint8_t> rec = {5, 'h', 'e', 'l', 'l', 'o', '!'};
  writeCountedString(rec, 0, 5, "hi");
  EXPECT_EQ(rec, (std::vector<std::uint8_t>{2, 'h', 'i', 'l', 'l', 'o', '!'}));
  // Seven characters are cut to the capacity of 5, so the '!' after the field survives.
  writeCountedString(rec, 0, 5, "toolong");
  EXPECT_EQ(rec, (std::vector<std::uint8_t>{5, 't', 'o', 'o', 'l', 'o', '!'}));
}

}  // namespace
}  // namespace webtally
