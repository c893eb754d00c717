/*
 * Writes samples into an in-memory file system and checks what lands there: file sizes and bytes,
 * the directories made, the messages of failures and what a failure leaves behind. The tests make
 * their samples for one fixed moment, so calling the sample functions again gives the values the
 * writer stored. Bytes are checked in two ways. Records built alone through the same layouts must
 * equal those in the files, and expectRecord looks for fields at offsets written out here, so it
 * also notices a layout that is itself wrong.
 */
#include "sample/sample_writer.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/process_exit.h"
#include "base/text_utils.h"
#include "bbsdata/bbs_layouts.h"
#include "sample/sample_boards.h"
#include "sample/sample_calls.h"
#include "sample/sample_history.h"
#include "sample/sample_layout.h"
#include "sample/sample_nodes.h"
#include "sample/sample_people.h"
#include "sample/sample_records.h"
#include "sample/sample_system.h"
#include "sample/sample_templates.h"
#include "support/fake_environment.h"
#include "support/memory_file_system.h"

namespace webtally {
namespace {

using std::chrono::sys_days;

// The history ends on the day before this date, so the last day of a sample made here is 3 July
// 2024.
const SampleMoment kMoment = fixedMoment(sys_days{std::chrono::year{2024} / 7 / 4});

// A machine whose current directory is /home/sysop.
struct Disk {
  // Has to stay ahead of fs: members are initialized in the order they are declared, and the
  // constructor of fs takes env.
  FakeEnvironment env;
  MemoryFileSystem fs{env, "/home/sysop"};
};

// The bytes of the files a sample is made of, by host path.
std::map<std::string, std::string> sampleFiles(const MemoryFileSystem& fs) {
  std::map<std::string, std::string> files;
  // The paths come from the same file system, so the contents are taken without a check that they
  // exist.
  for (const std::string& path : fs.filePaths()) files[path] = *fs.contents(path);
  return files;
}

std::string asText(const BuiltRecord& record) { return std::string(record.begin(), record.end()); }

// One field of a record as a test expects it, at an offset the test
// writes out: a counted text, or a little-endian number of 1, 2 or 4 bytes
// (compared in those bytes, so -1 and 65535 are the same in 2).
struct Field {
  const char* name;
  std::size_t at;
  int width;  // 0 for a counted text
  std::int64_t number = 0;
  std::string text = {};
};

Field number(const char* name, std::size_t at, int width, std::int64_t value) { return {name, at, width, value}; }
Field text(const char* name, std::size_t at, std::string value) { return {name, at, 0, 0, std::move(value)}; }

// Checks each field of `record` and that every byte no field covers is 0.
void expectRecord(const std::string& record, const std::vector<Field>& fields) {
  // Marks the bytes that some field accounts for; whatever is left unmarked has to be zero.
  std::vector<bool> covered(record.size(), false);
  for (const Field& f : fields) {
    SCOPED_TRACE(f.name);
    // A text accounts for its length byte and its characters, not for its field's whole capacity:
    // "The Keeper" covers 11 bytes, and the unused rest of the field must be zero.
    const std::size_t width = f.width == 0 ? 1 + f.text.size() : static_cast<std::size_t>(f.width);
    // Leaves this function before the loop below could index past the end of a short record; the
    // calling test goes on.
    ASSERT_LE(f.at + width, record.size());
    for (std::size_t i = f.at; i < f.at + width; ++i) covered[i] = true;
    if (f.width == 0) {
      EXPECT_EQ(static_cast<unsigned char>(record[f.at]), f.text.size());
      EXPECT_EQ(record.substr(f.at + 1, f.text.size()), f.text);
      continue;
    }
    std::uint64_t value = 0;
    // Goes from the highest byte down, as the lowest is stored first: the bytes 15, 0 give 0 and
    // then 0 * 256 + 15 = 15. The cast keeps a byte above 127 from being taken as negative.
    for (int i = f.width - 1; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(record[f.at + i]);
    // Cuts the expected number to the field's bytes: for a width of 2 the mask is 65535, and -1 is
    // compared as 65535. The width must stay below 8, where the shift would be by all 64 bits.
    const std::uint64_t mask = (std::uint64_t{1} << (8 * f.width)) - 1;
    EXPECT_EQ(value, static_cast<std::uint64_t>(f.number) & mask);
  }
  for (std::size_t i = 0; i < record.size(); ++i) {
    if (!covered[i] && record[i] != '\0') ADD_FAILURE() << "byte " << i << " is not 0";
  }
}

// Record `index` of the file's bytes, records of `size` bytes.
std::string recordOf(const std::string& file, std::size_t size, std::size_t index) {
  // A record cut off by the end of the file comes back short, and a start beyond the end throws
  // std::out_of_range.
  return file.substr(index * size, size);
}

TEST(SampleWriterTest, SampleTemplatesPublishNoPersonalData) {
  // A sysop who starts from the samples publishes what they show: handles,
  // locations and times of calls, never what callers told only the sysop.
  // The tags stay available to a template that asks for them.
  const char* const personal[] = {"<!--realname-->", "<!--birthdate-->", "<!--age-->",
                                  "<!--userage-->",  "<!--sex-->",       "<!--sexlong-->"};
  // With no templates the loops below would pass without having looked at anything.
  ASSERT_FALSE(sampleTemplates().empty());
  for (const EmbeddedFile& file : sampleTemplates()) {
    for (const char* tag : personal) {
      // Both sides are put in upper case, so a tag is found however its letters are cased.
      EXPECT_EQ(upperCase(std::string(file.bytes)).find(upperCase(tag)), std::string::npos) << file.name << ": " << tag;
    }
  }
}

TEST(SampleWriterTest, SizeOptionsGiveTheRequestedRecordCounts) {
  // Both runs use the same disk, so the second also has to shrink files: LASTON.DAT goes down to 3
  // records, 384 bytes, with nothing left of the longer file.
  Disk disk;
  const SampleSizes defaults = defaultSampleSizes();
  // The numbers are users, callers, days, boards and nodes, in this order.
  const SampleSizes sizes[] = {
      defaults, {40, 3, 7, 11, 0},  // more than handcrafted, fewer, and none at all
  };
  for (const SampleSizes& s : sizes) {
    SCOPED_TRACE(s.users);
    writeSampleBbs(disk.fs, "out", kMoment, s);  // the second run overwrites the first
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
      const auto bytes = disk.fs.contents("/home/sysop/out/" + std::string(f.path));
      // A count of zero still makes a file: with no nodes, MULTNODE.DAT has to be there with 0
      // bytes.
      ASSERT_TRUE(bytes.has_value());
      EXPECT_EQ(bytes->size(), f.bytes);
    }
    EXPECT_TRUE(disk.fs.directoryExists("out/WWW"));
    for (const EmbeddedFile& t : sampleTemplates()) {
      SCOPED_TRACE(std::string(t.name));
      EXPECT_EQ(disk.fs.contents("/home/sysop/out/TEMPLATES/" + std::string(t.name)), std::string(t.bytes));
    }
    // Nothing else: WWW stays empty, no temporary file is left.
    EXPECT_EQ(disk.fs.filePaths().size(), std::size(files) + sampleTemplates().size());
  }
}

// Every record file holds, record after record, exactly what each record
// is on its own: no byte of one record's block leaks into the next, even
// past the first block of USERS.DAT (8192 records).
TEST(SampleWriterTest, RecordFilesHoldEachRecordAsBuiltAlone) {
  Disk disk;
  // 9000 users of 512 bytes are 4608000 bytes, more than the 4194304 of one block. USERS.DAT
  // therefore goes out in two writes, the first when record 8192 asks for room and the second at
  // the final flush.
  const SampleSizes sizes{9000, 40, 70, 12, 9};
  writeSampleBbs(disk.fs, "out", kMoment, sizes);
  std::string users, bbses, calls, days, nodes;
  // Each record is built in a zeroed buffer of its own, so anything the writer's reused block
  // carried over would show as a difference. User i is also record i here, as the Y2K file has no
  // template record in front.
  for (std::uint32_t i = 0; i < sizes.users; ++i) users += asText(buildUser(sampleUser(kMoment, i)));
  for (std::uint32_t i = 0; i < sizes.bbses; ++i) bbses += asText(buildBbs(sampleBbs(i)));
  // Calls, days and nodes are made from the sizes as well as the index, so these must be the sizes
  // the writer was given.
  for (std::uint32_t i = 0; i < sizes.callers; ++i) calls += asText(buildCall(sampleCall(kMoment, sizes, i)));
  for (std::uint32_t i = 0; i < sizes.days; ++i) days += asText(buildDay(sampleDay(kMoment, sizes, i)));
  for (std::uint32_t i = 0; i < sizes.nodes; ++i) nodes += asText(buildNode(sampleNode(kMoment, sizes, i)));
  const SettingsRecord settings = sampleSettings();
  const struct {
    const char* path;
    std::string bytes;
  } files[] = {
      {"webtally.cfg", std::string(settings.bytes().begin(), settings.bytes().end())},
      {"BBS/RENEGADE.DAT", asText(buildSystem(sampleSystem(sizes)))},
      {"BBS/DATA/USERS.DAT", users},
      {"BBS/DATA/BBSLIST.DAT", bbses},
      {"BBS/DATA/LASTON.DAT", calls},
      {"BBS/DATA/HISTORY.DAT", days},
      {"BBS/NODES/MULTNODE.DAT", nodes},
  };
  for (const auto& f : files) {
    SCOPED_TRACE(f.path);
    const std::string* bytes = disk.fs.peek("/home/sysop/out/" + std::string(f.path));
    ASSERT_NE(bytes, nullptr);
    EXPECT_TRUE(*bytes == f.bytes);  // not EXPECT_EQ: a failure would print megabytes
  }
}

TEST(SampleWriterTest, MakesEveryMissingLevelOfTheDirectory) {
  struct Case {
    const char* dir;
    const char* settingsPath;
  };
  // The writer splits the name at the first separator of each run, from the second character on.
  // "x//y" is made as "x" and "x//y", "a/b/c/" ends with the level "a/b/c", and the leading slash
  // of "/srv/bbs/sample" makes no level of its own.
  const Case cases[] = {
      {"out", "/home/sysop/out/webtally.cfg"},
      {"a/b/c", "/home/sysop/a/b/c/webtally.cfg"},
      {"a/b/c/", "/home/sysop/a/b/c/webtally.cfg"},
      {"x//y", "/home/sysop/x/y/webtally.cfg"},
      {"/srv/bbs/sample", "/srv/bbs/sample/webtally.cfg"},
      {"old/new", "/home/sysop/old/new/webtally.cfg"},  // "old" is there already
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dir);
    // A new disk for each case: "a/b/c/" would otherwise find the directories that "a/b/c" has
    // just made.
    Disk disk;
    // This makes "old" exist before the sample is written; the file in it has to survive.
    disk.fs.addFile("/home/sysop/old/keep.txt", "mine");
    writeSampleBbs(disk.fs, c.dir, kMoment, defaultSampleSizes());
    EXPECT_EQ(disk.fs.contents(c.settingsPath)->size(), 522u);
    EXPECT_EQ(disk.fs.contents("/home/sysop/old/keep.txt"), "mine");
  }
}

TEST(SampleWriterTest, ReportsAPathThatCannotBeCreated) {
  struct Case {
    const char* name;
    const char* inTheWay;
    const char* dir;
    const char* message;
  };
  // The message names the directory that was asked for, not the level that failed: a file at "a"
  // is reported as "a/b/c". In the last case the name between "directory " and the colon is empty,
  // which leaves the space in front of the colon.
  const Case cases[] = {
      {"a file for a directory of the sample", "/home/sysop/out/BBS", "out",
       "cannot create directory out/BBS: Not a directory"},
      {"a file for the sample's directory", "/home/sysop/out", "out", "cannot create directory out: Not a directory"},
      {"a file on the way to it", "/home/sysop/a", "a/b/c", "cannot create directory a/b/c: Not a directory"},
      {"no name at all", nullptr, "", "cannot create directory : directory not found"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Disk disk;
    if (c.inTheWay != nullptr) disk.fs.addFile(c.inTheWay, "a file where a directory should go");
    try {
      writeSampleBbs(disk.fs, c.dir, kMoment, defaultSampleSizes());
      // Reached only when nothing is thrown. An exception other than SampleError is not caught
      // here and fails the test by itself.
      ADD_FAILURE() << "no error";
    } catch (const SampleError& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
}

// Each operation of writing a sample, failed in turn, on an empty disk and
// over an older sample of other sizes: the failure names the path, and
// every file is then either its old self or its new self, never half written.
TEST(SampleWriterTest, AFailingDiskLeavesEachFileWholeOldOrNew) {
  // Each count differs from the default one, so the old and the new version of a record file have
  // different lengths and cannot be taken for each other.
  const SampleSizes older{20, 30, 10, 9, 5};
  const SampleSizes newer = defaultSampleSizes();
  // One disk gives both sets of expected files: they are copied out after the older sample and
  // again after the newer one has been written over it.
  Disk reference;
  writeSampleBbs(reference.fs, "out", kMoment, older);
  const std::map<std::string, std::string> oldFiles = sampleFiles(reference.fs);
  writeSampleBbs(reference.fs, "out", kMoment, newer);
  const std::map<std::string, std::string> newFiles = sampleFiles(reference.fs);

  for (const bool overOlder : {false, true}) {
    SCOPED_TRACE(overOlder ? "over an older sample" : "on an empty disk");
    // Brings a disk to the state the write under test starts from. The dry run and the failing
    // runs both use it, so operation k is the same operation in each.
    auto prepared = [&](Disk& disk) {
      if (overOlder) writeSampleBbs(disk.fs, "out", kMoment, older);
    };
    int operations = 0;
    {
      Disk disk;
      prepared(disk);
      // The operations that wrote the older sample are subtracted, so that only those of the newer
      // one are counted.
      const int before = disk.fs.operationCount();
      writeSampleBbs(disk.fs, "out", kMoment, newer);
      operations = disk.fs.operationCount() - before;
    }
    // A count near zero would let the loop below run without testing anything.
    ASSERT_GT(operations, 20);
    for (int k = 1; k <= operations; ++k) {
      SCOPED_TRACE("k=" + std::to_string(k));
      Disk disk;
      prepared(disk);
      // Set only after the older sample is in place, so k counts from the first operation of the
      // write under test.
      disk.fs.failOperation(k, dos_error::writeError);
      try {
        writeSampleBbs(disk.fs, "out", kMoment, newer);
        ADD_FAILURE() << "no failure";
      } catch (const SampleError& e) {
        const std::string message = e.what();
        // Searching backwards from position 0 can match only at the start, so these are tests for
        // a prefix. The second has no slash after "out" because making "out" itself can be what
        // fails.
        EXPECT_TRUE(message.rfind("cannot write out/", 0) == 0 || message.rfind("cannot create directory out", 0) == 0)
            << message;
        // Only the reason is left of the file system's own message; the writer has put the path in
        // front of it.
        EXPECT_TRUE(message.ends_with(": injected failure")) << message;
      }
      // Goes through the files that exist, so one the failed run had not reached may be missing,
      // as it will be on an empty disk.
      for (const auto& [path, bytes] : sampleFiles(disk.fs)) {
        SCOPED_TRACE(path);
        // A file whose replacement was never committed must not leave its temporary file behind.
        ASSERT_EQ(path.find(".tmp"), std::string::npos);
        const auto old = oldFiles.find(path);
        const bool isOld = overOlder && old != oldFiles.end() && old->second == bytes;
        // A path that the newer sample does not have makes at() throw, which fails the test too.
        // On the empty disk only the new bytes are accepted.
        ASSERT_TRUE(isOld || newFiles.at(path) == bytes);
      }
    }
  }
}

// A text longer than its field would be cut without a word; every text the
// sample makes fits, in handcrafted and generated records alike.
TEST(SampleWriterTest, SampleTextsFitTheirFields) {
  const BbsLayouts& layouts = y2kLayouts();
  // Large enough for every index tried below, the highest being 9999999; the nodes stop at 255.
  const SampleSizes sizes{10'000'000, 10'000'000, 10'000'000, 10'000'000, 255};
  std::vector<std::uint32_t> indices;
  // The low indices take in all the handcrafted records and the first generated ones. The high
  // ones have five and seven digits, where a text that contains its index is at its longest.
  for (std::uint32_t i = 0; i < 40; ++i) indices.push_back(i);
  for (std::uint32_t i : {99'999u, 1'000'000u, 9'999'997u, 9'999'998u, 9'999'999u}) indices.push_back(i);
  // Takes any layout together with its own type of field. A text of exactly the capacity still
  // fits.
  auto fits = [](const auto& layout, auto field, const std::string& text) {
    return text.size() <= layout[field].capacity;
  };
  for (std::uint32_t i : indices) {
    SCOPED_TRACE(i);
    const UserValues u = sampleUser(kMoment, i);
    EXPECT_TRUE(fits(layouts.users, UserField::userName, u.userName)) << u.userName;
    EXPECT_TRUE(fits(layouts.users, UserField::realName, u.realName)) << u.realName;
    EXPECT_TRUE(fits(layouts.users, UserField::location, u.location)) << u.location;
    const BbsValues b = sampleBbs(i);
    using B = BbsListField;
    // The pairs point at the strings of b, which outlives the loop, so no text is copied into the
    // list.
    for (const auto& [field, text] :
         {std::pair{B::bbsName, &b.bbsName}, std::pair{B::sysopName, &b.sysopName},
          std::pair{B::telnetUrl, &b.telnetUrl}, std::pair{B::websiteUrl, &b.websiteUrl},
          std::pair{B::bbsPhone, &b.bbsPhone}, std::pair{B::bbsSoftware, &b.bbsSoftware},
          std::pair{B::description, &b.description}, std::pair{B::description2, &b.description2}}) {
      EXPECT_TRUE(fits(layouts.bbsList, field, *text)) << *text;
    }
    const CallValues c = sampleCall(kMoment, sizes, i);
    EXPECT_TRUE(fits(layouts.lastCallers, LastCallerField::userName, c.userName)) << c.userName;
    EXPECT_TRUE(fits(layouts.lastCallers, LastCallerField::location, c.location)) << c.location;
    const DayValues d = sampleDay(kMoment, sizes, i);
    EXPECT_TRUE(fits(layouts.history, HistoryField::historyDate, d.historyDate)) << d.historyDate;
    // There are 255 nodes at most, so the high indices are left out here.
    if (i < sizes.nodes) {
      const NodeValues n = sampleNode(kMoment, sizes, i);
      EXPECT_TRUE(fits(layouts.nodes, NodeField::userName, n.userName)) << n.userName;
      EXPECT_TRUE(fits(layouts.nodes, NodeField::location, n.location)) << n.location;
      EXPECT_TRUE(fits(layouts.nodes, NodeField::description, n.description)) << n.description;
    }
  }
  // There is one system record, and its texts do not depend on an index, so it is checked once,
  // outside the loop.
  const SystemValues s = sampleSystem(sizes);
  using S = SystemField;
  for (const auto& [field, text] : {std::pair{S::dataPath, &s.dataPath}, std::pair{S::nodeDataPath, &s.nodeDataPath},
                                    std::pair{S::bbsName, &s.bbsName}, std::pair{S::bbsPhone, &s.bbsPhone},
                                    std::pair{S::sysopName, &s.sysopName}}) {
    EXPECT_TRUE(fits(layouts.system, field, *text)) << *text;
  }
}

// Renegade 1.19's files, read back field by field at their offsets: the
// system record at the start of an 11473-byte RENEGADE.DAT, MULTNODE.DAT
// with the other data files, the days as stored moments, and a caller
// still on and a user with no birth date, which only these files show.
TEST(SampleWriterTest, V119FilesHoldEachFieldAtItsOffset) {
  Disk disk;
  const SampleSizes sizes = defaultSampleSizes();
  // The layout is dereferenced without a check, so the name has to be one that sampleLayoutNamed
  // knows.
  writeSampleBbs(disk.fs, "out", kMoment, sizes, sampleSettings(), *sampleLayoutNamed("1.19"));
  auto file = [&](const char* path) {
    const std::string* bytes = disk.fs.peek("/home/sysop/out/BBS/" + std::string(path));
    // A missing file reads as these 9 characters, a length that none of the sizes below can have,
    // so it shows up as a wrong size and not as a null pointer.
    return bytes != nullptr ? *bytes : std::string("(missing)");
  };
  // The sample has 15 users, so USERS.DAT is 16 records of 562 bytes, 8992 in all.
  const struct {
    const char* path;
    std::size_t bytes;
  } sizeCases[] = {
      {"RENEGADE.DAT", 11473},
      {"DATA/USERS.DAT", (sizes.users + 1) * 562},  // the new-user template first
      {"DATA/BBSLIST.DAT", sizes.bbses * 595},
      {"DATA/LASTON.DAT", sizes.callers * 128},
      {"DATA/HISTORY.DAT", sizes.days * 132},
      {"DATA/MULTNODE.DAT", sizes.nodes * 228},
  };
  for (const auto& c : sizeCases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(file(c.path).size(), c.bytes);
  }
  // The node path lies on the data path's own bytes in this system record, so both directories are
  // DATA and NODES is not made.
  EXPECT_FALSE(disk.fs.directoryExists("out/BBS/NODES"));

  {
    SCOPED_TRACE("RENEGADE.DAT");
    const SystemValues v = sampleSystem(sizes, v119Layouts());
    // The whole 11473 bytes are checked, so the part of the file after the record has to be zero.
    // The 15 users are 16 records less record 0. The 18 calls start at number 41873, so the last
    // is 41873 + 18 - 1 = 41890, and at 27 minutes each totalTime is 1131030. The 60 days of
    // history are below the minimum of 2917 days online.
    expectRecord(file("RENEGADE.DAT"), {
                                           text("dataPath, the node path too", 275, "BBS\\DATA\\"),
                                           text("bbsName", 808, "The Neon Lagoon"),
                                           text("sysopName", 849, "The Keeper"),
                                           text("bbsPhone", 901, "941-555-0142"),
                                           number("totalUsers", 1660, 2, 15),  // every record after 0
                                           number("daysOnline", 1678, 2, 2917),
                                           number("totalCalls", 1704, 4, 41890),
                                           number("totalTime", 1716, 4, v.totalTime),
                                           number("totalPosts", 1720, 4, v.totalPosts),
                                           number("totalDownloads", 1724, 4, v.totalDownloads),
                                           number("totalUploads", 1728, 4, v.totalUploads),
                                       });
  }
  const std::string users = file("DATA/USERS.DAT");
  // Record 0 is the template a new user's record starts from, its birth
  // date the first value that says "none"; the users follow, the sysop as
  // user 1.
  expectRecord(recordOf(users, 562, 0), {
                                            text("userName", 0, "USERNAME"),
                                            text("realName", 37, " "),
                                            text("location", 105, " "),
                                            number("sex", 400, 1, ' '),
                                            number("birthDate", 418, 4, -2145916799),
                                            number("lastOnTime", 426, 4, 0),
                                        });
  for (std::uint32_t i = 0; i < sizes.users; ++i) {
    SCOPED_TRACE("user " + std::to_string(i));
    const UserValues u = sampleUser(kMoment, i);
    // BAUD WALKER gave no birth date: the first of the values that say so.
    const std::int64_t birthDate = u.userName == "BAUD WALKER" ? -2145916799 : u.birthDate;
    // User i is in record i + 1, behind the template. The flag byte at 560 is compared as a whole,
    // so for a deleted user it must be exactly 0x02, with no other bit set.
    expectRecord(recordOf(users, 562, i + 1), {
                                                  text("userName", 0, u.userName),
                                                  text("realName", 37, u.realName),
                                                  text("location", 105, u.location),
                                                  number("sex", 400, 1, u.sex),
                                                  number("birthDate", 418, 4, birthDate),
                                                  number("lastOnTime", 426, 4, u.lastOnTime),
                                                  number("deleted flag", 560, 1, u.deleted ? 0x02 : 0),
                                                  number("firstOnTime", 422, 4, u.firstOnTime),
                                                  number("minutesOnline", 430, 4, u.minutesOnline),
                                                  number("filesUploaded", 482, 4, u.filesUploaded),
                                                  number("filesDownloaded", 486, 4, u.filesDownloaded),
                                                  number("kbUploaded", 490, 4, u.kbUploaded),
                                                  number("kbDownloaded", 494, 4, u.kbDownloaded),
                                                  number("calls", 498, 4, u.calls),
                                                  number("messagesPosted", 502, 4, u.messagesPosted),
                                                  number("emailSent", 506, 4, u.emailSent),
                                                  number("feedbackSent", 510, 4, u.feedbackSent),
                                                  number("filePoints", 530, 4, u.filePoints),
                                              });
  }
  const std::string bbses = file("DATA/BBSLIST.DAT");
  for (std::uint32_t i = 0; i < sizes.bbses; ++i) {
    SCOPED_TRACE("board " + std::to_string(i));
    const BbsValues b = sampleBbs(i);
    // This layout's software field holds 8 characters, so a longer name is stored cut, with the
    // cut length in its length byte. Bytes 0 to 7 belong to no field listed here and must be zero.
    expectRecord(recordOf(bbses, 595, i), {
                                              text("bbsName", 8, b.bbsName),
                                              text("sysopName", 39, b.sysopName),
                                              text("telnetUrl", 70, b.telnetUrl),
                                              text("websiteUrl", 131, b.websiteUrl),
                                              text("bbsPhone", 192, b.bbsPhone),
                                              text("bbsSoftware, 8 characters", 213, b.bbsSoftware.substr(0, 8)),
                                              text("description", 231, b.description),
                                              text("description2", 292, b.description2),
                                          });
  }
  const std::string calls = file("DATA/LASTON.DAT");
  for (std::uint32_t i = 0; i < sizes.callers; ++i) {
    SCOPED_TRACE("call " + std::to_string(i));
    // Made without the 1.19 layouts, so what differs in this file is put in by the test: user
    // numbers one higher because of the template record, and no logoff time for the last call.
    const CallValues c = sampleCall(kMoment, sizes, i);
    // The last call, the most recent, is still going on: no logoff time.
    const std::int64_t logoff = i + 1 == sizes.callers ? 0 : c.logoffTime;
    // The values do have a logoff time for every call, so the zero expected for the last one can
    // come only from the 1.19 layout.
    EXPECT_NE(c.logoffTime, 0);
    // The caller's number is their record in USERS.DAT.
    EXPECT_EQ(sampleUser(kMoment, static_cast<std::uint32_t>(c.userNumber)).userName, c.userName);
    // Call numbers run on from 41873, so the last of the 18 calls has 41890, the same as
    // totalCalls in the system record.
    expectRecord(recordOf(calls, 128, i), {
                                              number("nodeNumber", 0, 1, c.nodeNumber),
                                              text("userName", 1, c.userName),
                                              number("userNumber", 73, 4, c.userNumber + 1),
                                              text("location", 38, c.location),
                                              number("callNumber", 69, 4, 41873 + i),
                                              number("callSpeed", 77, 4, c.callSpeed),
                                              number("logonTime", 81, 4, c.logonTime),
                                              number("logoffTime", 85, 4, logoff),
                                              number("newUser", 89, 1, c.newUser),
                                              number("hidden", 90, 1, c.hidden),
                                          });
  }
  const std::string days = file("DATA/HISTORY.DAT");
  for (std::uint32_t i = 0; i < sizes.days; ++i) {
    SCOPED_TRACE("day " + std::to_string(i));
    const DayValues d = sampleDay(kMoment, sizes, i);
    // The day's midnight and a second: the days count back from 3 July 2024.
    const sys_days day = sys_days{std::chrono::year{2024} / 7 / 3} - std::chrono::days{sizes.days - 1 - i};
    // The first of the 60 days is 19848 days after 1 January 1970, and 19848 * 86400 + 1 =
    // 1714867201. The two ends are also compared with written-out numbers, so the calculation
    // itself is checked.
    const std::int64_t moment = std::int64_t{day.time_since_epoch().count()} * 86400 + 1;
    if (i == 0) {
      EXPECT_EQ(moment, 1714867201);  // 5 May 2024, 00:00:01
    }
    if (i + 1 == sizes.days) {
      EXPECT_EQ(moment, 1719964801);
    }
    // Bytes 4 to 7 and everything from 48 on are not listed, so they must be zero.
    expectRecord(recordOf(days, 132, i), {
                                             number("historyDate", 0, 4, moment),
                                             number("callers", 8, 4, d.callers),
                                             number("newUsers", 12, 4, d.newUsers),
                                             number("messagePosts", 16, 4, d.messagePosts),
                                             number("emailSent", 20, 4, d.emailSent),
                                             number("feedbackSent", 24, 4, d.feedbackSent),
                                             number("errors", 28, 4, d.errors),
                                             number("uploads", 32, 4, d.uploads),
                                             number("downloads", 36, 4, d.downloads),
                                             number("uploadKbytes", 40, 4, d.uploadKbytes),
                                             number("downloadKbytes", 44, 4, d.downloadKbytes),
                                         });
  }
  const std::string nodes = file("DATA/MULTNODE.DAT");
  for (std::uint32_t i = 0; i < sizes.nodes; ++i) {
    SCOPED_TRACE("node " + std::to_string(i + 1));
    const NodeValues n = sampleNode(kMoment, sizes, i);
    // 0 and 65535 are marks and not record numbers, so they are stored unchanged; a real user's
    // number goes up by one for the template record.
    const bool someone = n.nodeUser != 0 && n.nodeUser != 65535;
    expectRecord(recordOf(nodes, 228, i), {
                                              number("nodeUser", 0, 2, someone ? n.nodeUser + 1 : n.nodeUser),
                                              text("userName", 2, n.userName),
                                              text("location", 39, n.location),
                                              number("sex", 70, 1, n.sex),
                                              number("age", 71, 1, n.age),
                                              number("logonTime", 72, 4, n.logonTime),
                                              text("description", 77, n.description),
                                              number("invisible flag", 128, 1, n.invisible ? 0x20 : 0),
                                          });
  }
}

// The y2k-bbs sample is the Y2K sample with its boards in BBSLIST.BBS:
// 256-byte records in the order the boards were entered, linked from
// record 0 on (the `next` at 174) in the order of their names, -1 ending
// the list.
TEST(SampleWriterTest, LinkedBbsListVisitsEveryBoardOnceInNameOrder) {
  struct Case {
    const char* name;
    std::uint32_t boards;
    bool reordered;  // whether the names' order is not the records' order
  };
  // One or two boards are linked in the order they are stored. The 20000 records of 256 bytes are
  // more than one block of the writer, which holds 16384 of them, so links also cross from one
  // block to the next.
  const Case cases[] = {
      {"no boards", 0, false},
      {"one board", 1, false},
      {"two boards", 2, false},
      {"the handcrafted boards", 8, true},
      {"handcrafted and generated boards", 40, true},
      {"indices of one to five digits", 20000, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SampleSizes sizes = defaultSampleSizes();
    sizes.bbses = c.boards;
    Disk linked;
    writeSampleBbs(linked.fs, "out", kMoment, sizes, sampleSettings(), *sampleLayoutNamed("y2k-bbs"));
    EXPECT_FALSE(linked.fs.fileExists("out/BBS/DATA/BBSLIST.DAT"));
    const std::string* list = linked.fs.peek("/home/sysop/out/BBS/DATA/BBSLIST.BBS");
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->size(), c.boards * 256ull);

    auto nextOf = [&](std::size_t i) {
      std::uint32_t v = 0;
      // Puts the four bytes together from the highest down; four bytes of 255 become -1 in the
      // conversion to a signed number.
      for (int k = 3; k >= 0; --k) v = v << 8 | static_cast<unsigned char>((*list)[i * 256 + 174 + k]);
      return static_cast<std::int32_t>(v);
    };
    auto nameOf = [&](std::size_t i) {
      const std::string record = recordOf(*list, 256, i);
      // Byte 21 holds the length of the name and its characters start at 22.
      return record.substr(22, static_cast<unsigned char>(record[21]));
    };
    // -2 is neither an index nor the end mark, so a record the walk never reaches cannot pass for
    // a linked one.
    std::vector<std::int32_t> next(c.boards, -2);
    std::vector<bool> seen(c.boards, false);
    std::size_t visited = 0;
    bool inStoredOrder = true;
    std::string lastName;
    // Record 0 is the start of the list unless there are no boards. The step reads next[at], which
    // the body has just filled in, so that assignment has to come before any way back to the step.
    // Two boards are visited as 0, then 1, and the -1 of record 1 ends the walk.
    for (std::int32_t at = c.boards == 0 ? -1 : 0; at != -1; at = next[static_cast<std::size_t>(at)]) {
      ASSERT_GE(at, 0);
      ASSERT_LT(static_cast<std::uint32_t>(at), c.boards);
      const auto i = static_cast<std::size_t>(at);
      // Ends the walk when the links lead back to a record already visited; it would otherwise go
      // round forever.
      ASSERT_FALSE(seen[i]) << "record " << i << " twice";
      seen[i] = true;
      next[i] = nextOf(i);
      // One link to anything but the following record is enough to show another order. The closing
      // -1 is not a step and does not count.
      if (next[i] != -1 && next[i] != at + 1) inStoredOrder = false;
      const std::string name = nameOf(i);
      if (visited > 0) {
        // Strictly less, so two boards of the same name would fail as well.
        EXPECT_LT(lastName, name) << "record " << i;
      }
      lastName = name;
      ++visited;
    }
    // No record can be counted twice, so this count means that every board was reached.
    EXPECT_EQ(visited, c.boards);
    EXPECT_EQ(!inStoredOrder, c.reordered);

    // The walk has been through every record's link and name; the remaining fields are compared in
    // the first 40 records at most.
    for (std::uint32_t i = 0; i < std::min<std::uint32_t>(c.boards, 40); ++i) {
      SCOPED_TRACE("board " + std::to_string(i));
      const BbsValues b = sampleBbs(i);
      // next[i] was read from these same bytes, so comparing it proves nothing new for a visited
      // record; listing it marks the four bytes as covered for the zero check. The web addresses
      // and the second description are not listed, so no trace of them may be in the record.
      expectRecord(recordOf(*list, 256, i), {
                                                text("bbsPhone", 0, b.bbsPhone),
                                                text("bbsName", 21, b.bbsName),
                                                text("sysopName", 52, b.sysopName),
                                                text("description", 83, b.description),
                                                text("bbsSoftware, 8 characters", 144, b.bbsSoftware.substr(0, 8)),
                                                number("next", 174, 4, next[i]),
                                            });
    }

    // Everything else is the Y2K sample's.
    Disk plain;
    writeSampleBbs(plain.fs, "out", kMoment, sizes);
    std::map<std::string, std::string> expected = sampleFiles(plain.fs);
    // Each sample loses its own board list, and the rest is compared as whole maps, so a file that
    // only one of them has is a difference too.
    expected.erase("/home/sysop/out/BBS/DATA/BBSLIST.DAT");
    std::map<std::string, std::string> written = sampleFiles(linked.fs);
    written.erase("/home/sysop/out/BBS/DATA/BBSLIST.BBS");
    EXPECT_TRUE(written == expected);
  }
}

}  // namespace
}  // namespace webtally
