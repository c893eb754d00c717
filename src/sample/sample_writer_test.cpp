#include "sample/sample_writer.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/process_exit.h"
#include "bbsdata/bbs_layouts.h"
#include "sample/sample_boards.h"
#include "sample/sample_calls.h"
#include "sample/sample_history.h"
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

const SampleMoment kMoment = fixedMoment(sys_days{std::chrono::year{2024} / 7 / 4});

// A machine whose current directory is /work.
struct Disk {
  FakeEnvironment env;
  MemoryFileSystem fs{env, "/work"};
};

// The bytes of the files a sample is made of, by host path.
std::map<std::string, std::string> sampleFiles(const MemoryFileSystem& fs) {
  std::map<std::string, std::string> files;
  for (const std::string& path : fs.filePaths()) files[path] = *fs.contents(path);
  return files;
}

std::string asText(const BuiltRecord& record) { return std::string(record.begin(), record.end()); }

TEST(SampleWriterTest, SizeOptionsGiveTheRequestedRecordCounts) {
  Disk disk;
  const SampleSizes defaults = defaultSampleSizes();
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
      const auto bytes = disk.fs.contents("/work/out/" + std::string(f.path));
      ASSERT_TRUE(bytes.has_value());
      EXPECT_EQ(bytes->size(), f.bytes);
    }
    EXPECT_TRUE(disk.fs.directoryExists("out/WWW"));
    for (const EmbeddedFile& t : sampleTemplates()) {
      SCOPED_TRACE(std::string(t.name));
      EXPECT_EQ(disk.fs.contents("/work/out/TEMPLATES/" + std::string(t.name)), std::string(t.bytes));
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
  const SampleSizes sizes{9000, 40, 70, 12, 9};
  writeSampleBbs(disk.fs, "out", kMoment, sizes);
  std::string users, bbses, calls, days, nodes;
  for (std::uint32_t i = 0; i < sizes.users; ++i) users += asText(buildUser(sampleUser(kMoment, i)));
  for (std::uint32_t i = 0; i < sizes.bbses; ++i) bbses += asText(buildBbs(sampleBbs(i)));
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
    const std::string* bytes = disk.fs.peek("/work/out/" + std::string(f.path));
    ASSERT_NE(bytes, nullptr);
    EXPECT_TRUE(*bytes == f.bytes);  // not EXPECT_EQ: a failure would print megabytes
  }
}

TEST(SampleWriterTest, MakesEveryMissingLevelOfTheDirectory) {
  struct Case {
    const char* dir;
    const char* settingsPath;
  };
  const Case cases[] = {
      {"out", "/work/out/webtally.cfg"},
      {"a/b/c", "/work/a/b/c/webtally.cfg"},
      {"a/b/c/", "/work/a/b/c/webtally.cfg"},
      {"x//y", "/work/x/y/webtally.cfg"},
      {"/srv/bbs/sample", "/srv/bbs/sample/webtally.cfg"},
      {"old/new", "/work/old/new/webtally.cfg"},  // "old" is there already
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dir);
    Disk disk;
    disk.fs.addFile("/work/old/keep.txt", "mine");
    writeSampleBbs(disk.fs, c.dir, kMoment, defaultSampleSizes());
    EXPECT_EQ(disk.fs.contents(c.settingsPath)->size(), 522u);
    EXPECT_EQ(disk.fs.contents("/work/old/keep.txt"), "mine");
  }
}

TEST(SampleWriterTest, ReportsAPathThatCannotBeCreated) {
  struct Case {
    const char* name;
    const char* inTheWay;
    const char* dir;
    const char* message;
  };
  const Case cases[] = {
      {"a file for a directory of the sample", "/work/out/BBS", "out",
       "cannot create directory out/BBS: Not a directory"},
      {"a file for the sample's directory", "/work/out", "out", "cannot create directory out: Not a directory"},
      {"a file on the way to it", "/work/a", "a/b/c", "cannot create directory a/b/c: Not a directory"},
      {"no name at all", nullptr, "", "cannot create directory : directory not found"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Disk disk;
    if (c.inTheWay != nullptr) disk.fs.addFile(c.inTheWay, "a file where a directory should go");
    try {
      writeSampleBbs(disk.fs, c.dir, kMoment, defaultSampleSizes());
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
  const SampleSizes older{20, 30, 10, 9, 5};
  const SampleSizes newer = defaultSampleSizes();
  Disk reference;
  writeSampleBbs(reference.fs, "out", kMoment, older);
  const std::map<std::string, std::string> oldFiles = sampleFiles(reference.fs);
  writeSampleBbs(reference.fs, "out", kMoment, newer);
  const std::map<std::string, std::string> newFiles = sampleFiles(reference.fs);

  for (const bool overOlder : {false, true}) {
    SCOPED_TRACE(overOlder ? "over an older sample" : "on an empty disk");
    auto prepared = [&](Disk& disk) {
      if (overOlder) writeSampleBbs(disk.fs, "out", kMoment, older);
    };
    int operations = 0;
    {
      Disk disk;
      prepared(disk);
      const int before = disk.fs.operationCount();
      writeSampleBbs(disk.fs, "out", kMoment, newer);
      operations = disk.fs.operationCount() - before;
    }
    ASSERT_GT(operations, 20);
    for (int k = 1; k <= operations; ++k) {
      SCOPED_TRACE("k=" + std::to_string(k));
      Disk disk;
      prepared(disk);
      disk.fs.failOperation(k, dos_error::writeError);
      try {
        writeSampleBbs(disk.fs, "out", kMoment, newer);
        ADD_FAILURE() << "no failure";
      } catch (const SampleError& e) {
        const std::string message = e.what();
        EXPECT_TRUE(message.rfind("cannot write out/", 0) == 0 || message.rfind("cannot create directory out", 0) == 0)
            << message;
        EXPECT_TRUE(message.ends_with(": injected failure")) << message;
      }
      for (const auto& [path, bytes] : sampleFiles(disk.fs)) {
        SCOPED_TRACE(path);
        ASSERT_EQ(path.find(".tmp"), std::string::npos);
        const auto old = oldFiles.find(path);
        const bool isOld = overOlder && old != oldFiles.end() && old->second == bytes;
        ASSERT_TRUE(isOld || newFiles.at(path) == bytes);
      }
    }
  }
}

// A text longer than its field would be cut without a word; every text the
// sample makes fits, in handcrafted and generated records alike.
TEST(SampleWriterTest, SampleTextsFitTheirFields) {
  const BbsLayouts& layouts = y2kLayouts();
  const SampleSizes sizes{10'000'000, 10'000'000, 10'000'000, 10'000'000, 255};
  std::vector<std::uint32_t> indices;
  for (std::uint32_t i = 0; i < 40; ++i) indices.push_back(i);
  for (std::uint32_t i : {99'999u, 1'000'000u, 9'999'997u, 9'999'998u, 9'999'999u}) indices.push_back(i);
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
    if (i < sizes.nodes) {
      const NodeValues n = sampleNode(kMoment, sizes, i);
      EXPECT_TRUE(fits(layouts.nodes, NodeField::userName, n.userName)) << n.userName;
      EXPECT_TRUE(fits(layouts.nodes, NodeField::location, n.location)) << n.location;
      EXPECT_TRUE(fits(layouts.nodes, NodeField::description, n.description)) << n.description;
    }
  }
  const SystemValues s = sampleSystem(sizes);
  using S = SystemField;
  for (const auto& [field, text] : {std::pair{S::dataPath, &s.dataPath}, std::pair{S::nodeDataPath, &s.nodeDataPath},
                                    std::pair{S::bbsName, &s.bbsName}, std::pair{S::bbsPhone, &s.bbsPhone},
                                    std::pair{S::sysopName, &s.sysopName}}) {
    EXPECT_TRUE(fits(layouts.system, field, *text)) << *text;
  }
}

}  // namespace
}  // namespace webtally
