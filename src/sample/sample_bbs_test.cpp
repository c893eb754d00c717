/*
 * Checks the sample BBS at three levels: the byte layout of single records, the content of the
 * default sample, and the files written to disk. The layout tests fill value structs, run them
 * through the build functions and read the bytes back with the small decoders below, at offsets
 * and sizes written out as literals. The content tests call the per-index sample functions
 * directly, with no files involved. The disk tests run writeSampleBbs in a directory of their own
 * and compare file sizes, or provoke a failure.
 */
#include "sample/sample_bbs.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "sample/sample_templates.h"

namespace webtally {
namespace {

namespace fs = std::filesystem;
using std::chrono::sys_days;

// A fixed moment keeps the expected dates constant: with 4 July 2024 as today, the last history
// day must be 07-03-2024.
const SampleMoment kMoment = fixedMoment(sys_days{std::chrono::year{2024} / 7 / 4});

std::uint32_t le16(const BuiltRecord& r, std::size_t at) {
  return r.at(at) | (r.at(at + 1) << 8);
}

// The top byte is widened before the shift because a uint8_t promotes to signed int, where 0x80 or
// more shifted by 24 would reach the sign bit. The at() calls throw if the field runs past the
// record.
std::uint32_t le32(const BuiltRecord& r, std::size_t at) {
  return r.at(at) | (r.at(at + 1) << 8) | (r.at(at + 2) << 16) |
         (static_cast<std::uint32_t>(r.at(at + 3)) << 24);
}

// Reads a counted string: the byte at `at` gives the length and the characters follow it. Only the
// length byte is bounds-checked, so the whole string must lie within the record.
std::string text(const BuiltRecord& r, std::size_t at) {
  return std::string(r.begin() + static_cast<long>(at) + 1,
                     r.begin() + static_cast<long>(at) + 1 + r.at(at));
}

TEST(RecordBuilderTest, RejectsFieldsThatDoNotFit) {
  RecordBuilder r(8);
  // Bytes 5 to 8 would be needed, but the last valid offset is 7.
  EXPECT_THROW(r.putI32(5, 1), std::logic_error);
  // The record has room for these five bytes; it is the field's capacity of 3 that the text
  // exceeds.
  EXPECT_THROW(r.putText(0, 3, "abcd"), std::logic_error);
  EXPECT_THROW(r.putText(4, 4, "ab"), std::logic_error);  // 1 + 4 bytes > 8
  r.putI32(4, -2).putText(0, 3, "ab");
  EXPECT_EQ(r.bytes(), (BuiltRecord{2, 'a', 'b', 0, 0xFE, 0xFF, 0xFF, 0xFF}));
}

TEST(SampleRecordsTest, FieldsLandAtTheirOffsets) {
  const BuiltRecord settings = buildSettings(sampleSettings());
  UserValues user;
  user.location = "Tampa, FL";
  user.birthDate = 0x01020304;
  user.userFlags = 0x02;
  user.sex = 'F';
  const BuiltRecord userRecord = buildUser(user);
  NodeValues node;
  node.nodeUser = 65535;
  node.nodeFlags = 0x20;
  const BuiltRecord nodeRecord = buildNode(node);
  DayValues day;
  day.historyDate = "07-03-2024";
  day.callers = 300;
  const BuiltRecord dayRecord = buildDay(day);
  CallValues call;
  call.hidden = true;
  call.callSpeed = 115200;
  const BuiltRecord callRecord = buildCall(call);

  struct Case {
    const char* name;
    // A reference, so the records built above must outlive the table.
    const BuiltRecord& record;
    std::size_t size;
    std::size_t offset;
    std::uint32_t expected;
    int width;  // 1, 2 or 4 bytes, little-endian
  };
  // Values are chosen to expose layout slips: 0x01020304 has four different bytes, so a wrong byte
  // order shows, and 300 and 115200 do not fit in one and two bytes. The tail case reads offset 5,
  // just after the length byte and the four characters of "BBS\".
  const Case cases[] = {
      {"renegadePath length", settings, 522, 0, 4, 1},
      {"renegadePath tail", settings, 522, 5, 0, 1},
      {"lastCallersLength", settings, 522, 363, 10, 2},
      {"dailyStatsLength", settings, 522, 365, 30, 2},
      {"userPrefix length", settings, 522, 367, 5, 1},
      {"historyPrefix length", settings, 522, 491, 7, 1},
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
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Stops the test on a wrong size, before at() could throw on a record that is too short.
    ASSERT_EQ(c.record.size(), c.size);
    const std::uint32_t actual = c.width == 1   ? c.record.at(c.offset)
                                 : c.width == 2 ? le16(c.record, c.offset)
                                                : le32(c.record, c.offset);
    EXPECT_EQ(actual, c.expected);
  }
  EXPECT_EQ(text(settings, 0), "BBS\\");
  EXPECT_EQ(text(settings, 367), "USERS");
  EXPECT_EQ(text(settings, 429), "LASTCALL");
  EXPECT_EQ(text(userRecord, 105), "Tampa, FL");
}

TEST(SampleRecordsTest, SystemRecordPointsAtTheSampleDirectories) {
  const SampleSizes sizes = defaultSampleSizes();
  const BuiltRecord system = buildSystem(sampleSystem(sizes));
  ASSERT_EQ(system.size(), 9473u);
  EXPECT_EQ(text(system, 0), "BBS\\DATA\\");
  EXPECT_EQ(text(system, 5910), "BBS\\NODES\\");
  EXPECT_EQ(le16(system, 5908), sizes.users - 1);
  // The last call's number is the BBS's call count.
  EXPECT_EQ(le32(system, 5904),
            static_cast<std::uint32_t>(
                sampleCall(kMoment, sizes, sizes.callers - 1).callNumber));
}

// The plain sample shows each filter at work inside the pages' windows.
TEST(SampleContentTest, DefaultSampleExercisesEveryFilter) {
  const SampleSizes sizes = defaultSampleSizes();
  // Seconds since the epoch on the same wall clock as the call times, so the two can be compared
  // directly.
  const std::int64_t now = std::chrono::duration_cast<std::chrono::seconds>(
                               kMoment.today.time_since_epoch())
                               .count() +
                           kMoment.timeOfDay.count();

  int deleted = 0;
  for (std::uint32_t i = 0; i < sizes.users; ++i) {
    if (sampleUser(kMoment, i).userFlags & 0x02) {
      SCOPED_TRACE(i);
      EXPECT_NE(i, 0u);
      ++deleted;
    }
  }
  EXPECT_EQ(deleted, 1);

  int hidden = 0;
  int newUsers = 0;
  // Starts at the lowest value so that the first call passes the strict ordering check; two calls
  // with equal logon times would fail it.
  std::int32_t previousLogon = INT32_MIN;
  for (std::uint32_t i = 0; i < sizes.callers; ++i) {
    SCOPED_TRACE(i);
    const CallValues call = sampleCall(kMoment, sizes, i);
    EXPECT_GT(call.logonTime, previousLogon);
    EXPECT_GT(call.logoffTime, call.logonTime);
    EXPECT_LT(call.logoffTime, now);
    previousLogon = call.logonTime;
    // Both marks fall within the ten calls the page lists.
    if (call.hidden || call.newUser) {
      // The subtraction is unsigned, so it relies on the default sample having at least ten
      // callers.
      EXPECT_GE(i, sizes.callers - 10);
    }
    hidden += call.hidden ? 1 : 0;
    newUsers += call.newUser ? 1 : 0;
  }
  EXPECT_EQ(hidden, 1);
  EXPECT_EQ(newUsers, 1);

  // Must hold before the lines below, which use indexes 0 to 3 and may only ask for nodes that
  // exist.
  ASSERT_EQ(sizes.nodes, 4u);
  EXPECT_NE(sampleNode(kMoment, sizes, 0).nodeUser, 0);
  EXPECT_EQ(sampleNode(kMoment, sizes, 1).nodeUser, 0);
  EXPECT_EQ(sampleNode(kMoment, sizes, 2).nodeFlags & 0x20, 0x20);
  EXPECT_EQ(sampleNode(kMoment, sizes, 3).nodeUser, 65535);

  // Sixty days ending on 3 July: 3 in July, 30 in June and 27 in May, which leads back to 5 May.
  EXPECT_EQ(sampleDay(kMoment, sizes, 0).historyDate, "05-05-2024");
  EXPECT_EQ(sampleDay(kMoment, sizes, sizes.days - 1).historyDate, "07-03-2024");
}

class WriteSampleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test's name is part of the path, so the tests of this fixture do not share a directory.
    dir_ = fs::path(::testing::TempDir()) /
           ("webtally_sample_" +
            std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // Clears what an interrupted earlier run may have left behind.
    fs::remove_all(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path dir_;
};

TEST_F(WriteSampleTest, SizeOptionsGiveTheRequestedRecordCounts) {
  const SampleSizes defaults = defaultSampleSizes();
  const SampleSizes sizes[] = {
      defaults,
      {40, 3, 7, 11, 0},  // more than handcrafted, fewer, and none at all
  };
  for (const SampleSizes& s : sizes) {
    SCOPED_TRACE(s.users);
    writeSampleBbs(dir_, kMoment, s);  // the second run overwrites the first
    // The ull factors make the products 64 bits wide, like uintmax_t. In the second run USERS.DAT
    // must be 40 * 512 = 20480 bytes, so nothing of a longer first file may remain. MULTNODE.DAT
    // must exist even with no nodes, since file_size throws for a missing file.
    const struct {
      const char* path;
      std::uintmax_t bytes;
    } files[] = {
        {"webtally.cfg", 522},
        {"BBS/RENEGADE.DAT", 9473},
        {"BBS/DATA/USERS.DAT", s.users * 512ull},
        {"BBS/DATA/BBSLIST.DAT", s.bbses * 603ull},
        {"BBS/DATA/LASTON.DAT", s.callers * 128ull},
        {"BBS/DATA/HISTORY.DAT", s.days * 65ull},
        {"BBS/NODES/MULTNODE.DAT", s.nodes * 198ull},
    };
    for (const auto& f : files) {
      SCOPED_TRACE(f.path);
      EXPECT_EQ(fs::file_size(dir_ / f.path), f.bytes);
    }
    EXPECT_TRUE(fs::is_directory(dir_ / "WWW"));
    EXPECT_TRUE(fs::is_empty(dir_ / "WWW"));
    for (const EmbeddedFile& t : sampleTemplates()) {
      SCOPED_TRACE(std::string(t.name));
      EXPECT_EQ(fs::file_size(dir_ / "TEMPLATES" / std::string(t.name)),
                t.bytes.size());
    }
  }
}

TEST_F(WriteSampleTest, ReportsAPathThatCannotBeCreated) {
  fs::create_directories(dir_);
  // The temporary stream is closed at the end of the statement, so the blocking file is in place
  // before the sample is written.
  std::ofstream(dir_ / "BBS") << "a file where a directory should go";
  try {
    writeSampleBbs(dir_, kMoment, defaultSampleSizes());
    FAIL() << "no error";
  } catch (const SampleError& e) {
    // Looks only for the path within the message, leaving the wording and the system's reason
    // open.
    EXPECT_NE(std::string(e.what()).find((dir_ / "BBS").string()), std::string::npos)
        << e.what();
  }
}

}  // namespace
}  // namespace webtally
