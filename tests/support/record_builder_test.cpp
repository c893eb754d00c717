/*
 * Pins down the exact bytes the record setters write. Two tests run tables of cases: each case
 * builds or fills a small record through a function, and the loop compares the whole record with
 * bytes written out by hand, so that a stray write shows up as well as a wrong value. The last
 * test checks the writer over an array it does not own, where the bytes around each field must
 * stay as they were.
 */
#include "support/record_builder.h"

#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace webtally {
namespace {

// Every fixture of the tests is only as right as these bytes.
TEST(TestRecordTest, FieldsLandAtTheirOffsetsLittleEndian) {
  struct Case {
    const char* name;
    // A setter returns a reference to the temporary record; the lambda returns TestRecord by
    // value, so the copy is made before the temporary is gone.
    std::function<TestRecord()> build;
    std::string bytes;
  };
  // A filler other than zero shows which bytes a setter leaves alone: text(0, "ab") writes the
  // three bytes 02 'a' 'b', and the last three stay EE.
  const std::string leftovers(6, '\xEE');
  // The literals are given with their length because a plain conversion would stop at the first
  // NUL. Some are split, as in "\x03" "abc", because a hex escape runs on through every hex digit
  // after it, and a, b and c are hex digits.
  const std::vector<Case> cases = {
      {"zero-filled", [] { return TestRecord(6); }, std::string(6, '\0')},
      {"u8", [] { return TestRecord(6).u8(1, 0xAB); }, std::string("\0\xAB\0\0\0\0", 6)},
      {"u16, low byte first", [] { return TestRecord(6).u16(1, 0x1234); }, std::string("\0\x34\x12\0\0\0", 6)},
      {"u16 in the last two bytes", [] { return TestRecord(6).u16(4, 0xFFFF); }, std::string("\0\0\0\0\xFF\xFF", 6)},
      {"s16 below zero", [] { return TestRecord(6).s16(0, -2); }, std::string("\xFE\xFF\0\0\0\0", 6)},
      {"u32", [] { return TestRecord(6).u32(2, 0x89ABCDEF); }, std::string("\0\0\xEF\xCD\xAB\x89", 6)},
      {"s32 at its lowest", [] { return TestRecord(6).s32(0, std::numeric_limits<std::int32_t>::min()); },
       std::string("\0\0\0\x80\0\0", 6)},
      {"s32 -1", [] { return TestRecord(6).s32(1, -1); }, std::string("\0\xFF\xFF\xFF\xFF\0", 6)},
      {"text: length byte, then the characters", [] { return TestRecord(6).text(1, "abc"); },
       std::string("\0\x03"
                   "abc\0",
                   6)},
      {"text keeps the bytes after it", [&] { return TestRecord::from(leftovers).text(0, "ab"); },
       std::string("\x02"
                   "ab\xEE\xEE\xEE",
                   6)},
      {"empty text is only its length byte", [&] { return TestRecord::from(leftovers).text(2, ""); },
       std::string("\xEE\xEE\0\xEE\xEE\xEE", 6)},
      {"text keeps NUL and high bytes", [] { return TestRecord(6).text(0, std::string("\0\xFF", 2)); },
       std::string("\x02\0\xFF\0\0\0", 6)},
      {"cutText cuts a longer value to the capacity", [] { return TestRecord(6).cutText(0, 3, "abcdef"); },
       std::string("\x03"
                   "abc\0\0",
                   6)},
      {"cutText keeps a shorter value whole", [&] { return TestRecord::from(leftovers).cutText(1, 4, "a"); },
       std::string("\xEE\x01"
                   "a\xEE\xEE\xEE",
                   6)},
      {"raw has no length byte", [] { return TestRecord(6).raw(4, "hi"); }, std::string("\0\0\0\0hi", 6)},
      {"from keeps every byte it is given", [] { return TestRecord::from(std::string("\x01\0\x02", 3)); },
       std::string("\x01\0\x02", 3)},
      {"later fields overwrite earlier ones", [] { return TestRecord(6).s32(0, -1).u16(1, 0); },
       std::string("\xFF\0\0\xFF\0\0", 6)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TestRecord record = c.build();
    EXPECT_EQ(record.bytes(), c.bytes);
    // view() shows the same storage as unsigned bytes; turning it back into a string checks its
    // length as well as its contents.
    const std::span<const std::uint8_t> view = record.view();
    EXPECT_EQ(std::string(view.begin(), view.end()), c.bytes);
  }
}

// A field that does not fit is the test's mistake: it throws, and leaves
// the record as it was instead of writing the bytes that would fit.
TEST(TestRecordTest, FieldsThatDoNotFitThrowAndWriteNothing) {
  struct Case {
    const char* name;
    std::function<void(TestRecord&)> put;
  };
  // These run on a record of 8 bytes, so offset 8 is already outside. cutText(4, 4, "a") claims 5
  // bytes from offset 4, one too many, though its value needs just 2. In the last case offset plus
  // width would wrap to 1 and seem to fit, which is why field() compares the width with the room
  // left instead of adding.
  const std::vector<Case> cases = {
      {"u8 one past the end", [](TestRecord& r) { r.u8(8, 1); }},
      {"u16 over the last byte", [](TestRecord& r) { r.u16(7, 0x0101); }},
      {"s16 over the last byte", [](TestRecord& r) { r.s16(7, -1); }},
      {"u32 over the end", [](TestRecord& r) { r.u32(5, 0x01010101); }},
      {"s32 over the end", [](TestRecord& r) { r.s32(6, -1); }},
      {"text whose characters run past the end", [](TestRecord& r) { r.text(5, "abc"); }},
      {"empty text past the end", [](TestRecord& r) { r.text(8, ""); }},
      {"cutText whose field runs past the end, though its value fits", [](TestRecord& r) { r.cutText(4, 4, "a"); }},
      {"raw past the end", [](TestRecord& r) { r.raw(7, "ab"); }},
      {"an offset so large that offset and width wrap around",
       [](TestRecord& r) { r.u16(std::numeric_limits<std::size_t>::max(), 0x0101); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestRecord record(8);
    EXPECT_THROW(c.put(record), std::logic_error);
    // text claims its whole field before it stores the length byte, so text(5, "abc"), with 4
    // bytes to place and 3 left, does not leave a length behind.
    EXPECT_EQ(record.bytes(), std::string(8, '\0'));
  }
  // 255 characters are the most a length byte counts, however much room
  // the record has.
  TestRecord roomy(300);
  // The record could hold these 257 bytes, so the throw comes from the length check and not from
  // the bounds.
  EXPECT_THROW(roomy.text(0, std::string(256, 'x')), std::logic_error);
  EXPECT_EQ(roomy.bytes(), std::string(300, '\0'));
  EXPECT_EQ(TestRecord(256).text(0, std::string(255, 'x')).bytes(), "\xFF" + std::string(255, 'x'));
}

TEST(TestRecordWriterTest, WritesIntoTheBytesItIsGivenAndNoOthers) {
  std::array<std::uint8_t, 8> bytes;
  bytes.fill(0x55);
  // The text takes offsets 1 to 3 and the number 5 and 6, so offsets 0, 4 and 7 must keep the
  // filler.
  TestRecordWriter(bytes).text(1, "ok").s16(5, -1);
  EXPECT_EQ(bytes, (std::array<std::uint8_t, 8>{0x55, 2, 'o', 'k', 0x55, 0xFF, 0xFF, 0x55}));

  // The end of the bytes given is the record's end, whatever lies beyond.
  bytes.fill(0x55);
  // The span covers offsets 0 to 3. A u16 at 3 would reach offset 4, and a capacity of 4 needs 5
  // bytes even for an empty value, so both throw although the array has room.
  TestRecordWriter first{std::span(bytes).first(4)};
  EXPECT_THROW(first.u16(3, 0), std::logic_error);
  EXPECT_THROW(first.cutText(0, 4, ""), std::logic_error);
  // Capacity 3 and the length byte fill the span exactly.
  first.cutText(0, 3, "abcd");
  EXPECT_EQ(bytes, (std::array<std::uint8_t, 8>{3, 'a', 'b', 'c', 0x55, 0x55, 0x55, 0x55}));
}

}  // namespace
}  // namespace webtally
