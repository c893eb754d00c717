#include "bbsdata/record_stream.h"

#include <gtest/gtest.h>

#include "base/process_exit.h"
#include "support/fake_environment.h"
#include "support/memory_file_system.h"

namespace webtally {
namespace {

class RecordStreamTest : public ::testing::Test {
 protected:
  // Declared before fs, which is constructed from it and so must come after it.
  FakeEnvironment env;
  MemoryFileSystem fs{env};

  // n records of `size` bytes, each filled with its index's low byte.
  static std::string records(int n, std::size_t size, std::size_t extra = 0) {
    std::string bytes;
    for (int i = 0; i < n; ++i) bytes.append(size, static_cast<char>(i & 0xFF));
    bytes.append(extra, '\x7F');
    return bytes;
  }
};

TEST_F(RecordStreamTest, CountsWholeRecordsOnly) {
  // The file has 3 * 65 + 64 = 259 bytes, one short of a fourth record; rounding up would give 4.
  fs.addFile("/F.DAT", records(3, 65, 64));
  auto file = fs.openRead("F.DAT");
  RecordStream stream(*file, 65, "F.DAT");
  EXPECT_EQ(stream.recordCount(), 3);
}

TEST_F(RecordStreamTest, ReadsEveryRecordAcrossBlocks) {
  // 603-byte records do not divide the block size: records straddle blocks.
  const int n = 500;
  fs.addFile("/B.DAT", records(n, 603));
  auto file = fs.openRead("B.DAT");
  RecordStream stream(*file, 603, "B.DAT");
  for (int i = 0; i < n; ++i) {
    const RecordBytes rec = stream.record(i);
    ASSERT_EQ(rec.size(), 603u);
    ASSERT_EQ(rec[0], static_cast<std::uint8_t>(i & 0xFF)) << i;
    ASSERT_EQ(rec[602], static_cast<std::uint8_t>(i & 0xFF)) << i;
  }
  EXPECT_EQ(stream.record(7)[0], 7);  // going back works too
}

// The BBS empties or rewrites a file while it is read: the records that
// are gone end the stream, as the file now stands.
TEST_F(RecordStreamTest, AFileThatShrankEndsWhereItNowEnds) {
  fs.addFile("/L.DAT", records(4, 128));
  auto file = fs.openRead("L.DAT");
  RecordStream stream(*file, 128, "L.DAT");
  fs.addFile("/L.DAT", records(2, 128));
  EXPECT_EQ(stream.record(1)[0], 1);
  EXPECT_TRUE(stream.record(3).empty());
  EXPECT_EQ(stream.recordCount(), 3);
}

// Past the end the stream found, a record stays gone even where the file
// has grown again since (to more than a block beyond it): a pass that asks
// on gets nothing, and nothing is read into the block beyond its room.
TEST_F(RecordStreamTest, ARecordPastWhereTheFileEndedStaysGoneWhenItGrowsAgain) {
  fs.addFile("/L.DAT", records(4, 128));
  auto file = fs.openRead("L.DAT");
  RecordStream stream(*file, 128, "L.DAT");
  fs.addFile("/L.DAT", records(2, 128));
  EXPECT_TRUE(stream.record(2).empty());
  fs.addFile("/L.DAT", records(8300, 128));
  for (const std::int64_t index : {3, 5}) {
    SCOPED_TRACE(index);
    EXPECT_TRUE(stream.record(index).empty());
  }
  EXPECT_EQ(stream.recordCount(), 2);
}

TEST_F(RecordStreamTest, FirstRecordOfAShortFileIsAReadPastItsEnd) {
  // One byte short of the 522 asked for, the nearest size that must fail.
  fs.addFile("/webtally.cfg", std::string(521, 'x'));
  std::vector<std::uint8_t> buf(522);
  try {
    readFirstRecord(fs, "webtally.cfg", buf);
    FAIL() << "expected a failure";
  } catch (const ProcessExit& e) {
    EXPECT_EQ(e.status(), 100);
  }
  // A longer file is accepted: only its first 522 bytes are read.
  fs.addFile("/webtally.cfg", std::string(600, 'y'));
  readFirstRecord(fs, "webtally.cfg", buf);
  EXPECT_EQ(buf.back(), 'y');
}

}  // namespace
}  // namespace webtally
