/*
 * Builds pages on an in-memory board and checks the page files, the console lines, the failures
 * and the plans behind them. Bbs lays out a working board; a test removes or replaces some of its
 * files, calls generatePage or planPage, and looks at the file system and the screen. kGenerators
 * holds what a good build of each listing page gives, so that several tests can run over all five.
 * Two tests go below whole pages and run forEachListed on record streams of their own.
 */
#include "pages/generate_page.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/process_exit.h"
#include "bbsdata/record_stream.h"
#include "colour/colour_writer.h"
#include "colour/path_hint.h"
#include "page_expectations.h"
#include "pages/listed_records.h"
#include "pages/page_plan.h"
#include "support/fake_environment.h"
#include "support/fake_full_screen.h"
#include "support/fixed_clock.h"
#include "support/memory_file_system.h"
#include "support/page_run.h"
#include "support/record_builder.h"
#include "support/renegade_files.h"
#include "support/screen_text.h"
#include "terminal/screen.h"

namespace webtally {
namespace {

namespace cfg = renegade_files::cfg;

using testing_pages::kHeader;

// A BBS with every data file and template in place:
//   data files under C:\RG\DATA\, the node file under C:\RG\NODES\,
//   templates under C:\RG\TPL\, pages into C:\RG\WWW\.
struct Bbs {
  // Maps drive C to /dos/c, so that C:\RG\DATA\USERS.DAT in a record or a message is
  // /dos/c/RG/DATA/USERS.DAT in fs. The order of the members matters: fs is built from env, and
  // ctx from the screen, fs, env and clock before it.
  FakeEnvironment env{{{"WEBTALLY_DRIVE_C", "/dos/c"}}};
  MemoryFileSystem fs{env, "/bbs"};
  FixedClock clock{{2004, 7, 4}};
  Screen screen;
  FakeFullScreen fullScreen;
  PageRun ctx{screen, fs, env, clock, rgBoardSettings(2), SystemRecord{}, "C:\\RG\\TPL\\"};

  Bbs() {
    // Writes the two directories straight into the system record's bytes at the Y2K offsets. They
    // are kept apart, so a test can point one elsewhere while the other still holds.
    TestRecordWriter(ctx.system.bytes())
        .text(renegade_files::kY2kSystem.dataPath, "C:\\RG\\DATA\\")
        .text(renegade_files::kY2kNodeDataPath, "C:\\RG\\NODES\\");
    fs.addDirectory("/dos/c/RG/WWW");

    // Two users (record 0 is never listed), named at offset 0.
    fs.addFile("/dos/c/RG/DATA/USERS.DAT",
               TestRecord(512).text(0, "SYSOP").bytes() + TestRecord(512).text(0, "ANN").bytes());
    // One BBS, its name at offset 8.
    fs.addFile("/dos/c/RG/DATA/BBSLIST.DAT", TestRecord(603).text(8, "Cave").bytes());
    // One call, call number 77 at offset 69.
    fs.addFile("/dos/c/RG/DATA/LASTON.DAT", TestRecord(128).s32(69, 77).bytes());
    // Two nodes, each with user 1 on it.
    fs.addFile("/dos/c/RG/NODES/MULTNODE.DAT", TestRecord(198).u16(0, 1).bytes() + TestRecord(198).u16(0, 1).bytes());
    // Three days, callers at offset 25: 5, 6, 7.
    fs.addFile("/dos/c/RG/DATA/HISTORY.DAT", TestRecord(65).s32(25, 5).bytes() + TestRecord(65).s32(25, 6).bytes() +
                                                 TestRecord(65).s32(25, 7).bytes());
    // Each page template is the bare list tag on one line, so a built page is the header, the rows
    // and one line end. The history prefix here is HIST, not the data file's name.
    for (const char* prefix : {"USERS", "BBSLIST", "LASTCALL", "NODES", "HIST"}) {
      fs.addFile(std::string("/dos/c/RG/TPL/") + prefix + ".hta", "<!--liststats-->");
    }
    fs.addFile("/dos/c/RG/TPL/USERS.htt", "<!--username-->");
    fs.addFile("/dos/c/RG/TPL/BBSLIST.htt", "<!--bbsname-->");
    fs.addFile("/dos/c/RG/TPL/LASTCALL.htt", "<!--callnum-->");
    fs.addFile("/dos/c/RG/TPL/NODES.htt", "<!--nodenum-->");
    fs.addFile("/dos/c/RG/TPL/HIST.htt", "<!--callers-->");
  }

  // Runs the generator; gives the end of the run it fails with, if any.
  std::optional<Failure> run(const PageKind& kind) {
    const PageOutcome outcome = generatePage(ctx.input(), kind);
    // No failure does not mean that a page was built: a skipped, empty or absent page also gives
    // nothing here. Tests that care look at the screen line or at pages().
    if (outcome.kind != PageOutcome::Kind::failed) return std::nullopt;
    return outcome.failure;
  }

  std::vector<std::string> pages() const {
    std::vector<std::string> found;
    for (const auto& path : fs.filePaths()) {
      if (path.rfind("/dos/c/RG/WWW/", 0) == 0) found.push_back(path);
    }
    return found;
  }
};

// What a page of one kind shows and writes on the full board of Bbs, and how it answers a missing
// data file. An entry with both skip and none empty belongs to a page that cannot do without its
// file.
struct Generator {
  const char* name;
  const PageKind& kind;
  std::string progress;
  std::string dataFile;
  std::string page;
  std::string rows;
  std::string skip;  // the message when the data file is missing; empty: fatal or `none`
  std::string none;  // in place of "done." for a page without records
};

// The user list gives Ann alone, as record 0 is left out and the stored ANN is shown with a
// capital only at its start. The history gives 6 and 7 of its three days 5, 6 and 7: a window of
// the last two.
const std::vector<Generator> kGenerators = {
    {"users", kUsersPage, "generating userlist... ", "/dos/c/RG/DATA/USERS.DAT", "/dos/c/RG/WWW/USERS.htm", "Ann\r\n",
     "can't find C:\\RG\\DATA\\users.dat, skipping...", ""},
    {"bbslist", kBbsListPage, "generating bbslist... ", "/dos/c/RG/DATA/BBSLIST.DAT", "/dos/c/RG/WWW/BBSLIST.htm",
     "Cave\r\n", "", "no other boards yet."},
    {"lastcall", kLastCallersPage, "generating last callers... ", "/dos/c/RG/DATA/LASTON.DAT",
     "/dos/c/RG/WWW/LASTCALL.htm", "77\r\n", "", "none yet."},
    {"nodelist", kNodesPage, "generating node listing... ", "/dos/c/RG/NODES/MULTNODE.DAT", "/dos/c/RG/WWW/NODES.htm",
     "1\r\n2\r\n", "", "no nodes yet."},
    {"history", kHistoryPage, "generating bbs history... ", "/dos/c/RG/DATA/HISTORY.DAT", "/dos/c/RG/WWW/HIST.htm",
     "6\r\n7\r\n", "", ""},
};

// Kinds are told apart by address, so a copy of one would not be found.
const Generator& generatorOf(const PageKind& kind) {
  for (const auto& g : kGenerators) {
    if (&g.kind == &kind) return g;
  }
  throw std::logic_error("no such generator");
}

TEST(GeneratePageTest, BuildsEachPage) {
  for (const auto& g : kGenerators) {
    SCOPED_TRACE(g.name);
    Bbs bbs;
    EXPECT_FALSE(bbs.run(g.kind).has_value());
    EXPECT_EQ(rowTextTrimmed(bbs.screen, 1), g.progress + "done.");
    EXPECT_EQ(bbs.screen.cell(1, 1).attr.foreground, 15);
    // The outcome starts right behind the progress text, whose trailing space counts: 23
    // characters for the user list put the outcome in column 24. The two-character colour codes in
    // front of both texts take no cells.
    EXPECT_EQ(bbs.screen.cell(static_cast<int>(g.progress.size()) + 1, 1).attr.foreground, 10);
    EXPECT_EQ(bbs.screen.cursorRow(), 2);
    EXPECT_EQ(bbs.screen.cursorColumn(), 1);
    // For the user list this is the header, Ann with its line end, and a second line end that
    // closes the template's own line around the list tag.
    EXPECT_EQ(bbs.fs.contents(g.page), kHeader + g.rows + "\r\n");
    EXPECT_EQ(bbs.pages(), std::vector<std::string>{g.page});
  }
}

TEST(GeneratePageTest, MissingDataFileIsSkippedBeforeTheTemplatesAreLookedAt) {
  for (const auto& g : kGenerators) {
    if (g.skip.empty()) continue;
    SCOPED_TRACE(g.name);
    Bbs bbs;
    bbs.fs.removeFile(g.dataFile);
    for (const auto& path : bbs.fs.filePaths()) {
      // With the templates gone too, a build that looked at them first would fail instead of
      // skipping, and run would return a failure.
      if (path.rfind("/dos/c/RG/TPL/", 0) == 0) bbs.fs.removeFile(path);
    }
    EXPECT_FALSE(bbs.run(g.kind).has_value());
    EXPECT_EQ(rowTextTrimmed(bbs.screen, 1), g.progress + g.skip);
    EXPECT_EQ(bbs.screen.cell(static_cast<int>(g.progress.size()) + 1, 1).attr.foreground, 12);
    // The hint names the file where it was looked for, on a line of its own.
    EXPECT_EQ(rowTextTrimmed(bbs.screen, 2).rfind("  looked for /dos/c/RG/", 0), 0u) << rowTextTrimmed(bbs.screen, 2);
    EXPECT_EQ(bbs.screen.cursorColumn(), 1);
    EXPECT_TRUE(bbs.pages().empty());
  }
}

// A new board has no calls and no other boards listed yet, a single-node
// board no node file: each page is built with an empty list, quietly.
TEST(GeneratePageTest, MissingOrEmptyOptionalFileGivesAnEmptyList) {
  for (const auto& g : kGenerators) {
    if (g.none.empty()) continue;
    // Both cases end at the same point of expand: a record count of 0, with a text for the empty
    // list, gives Kind::empty instead of built.
    for (const bool empty : {false, true}) {
      SCOPED_TRACE(std::string(g.name) + (empty ? ", empty file" : ", missing file"));
      Bbs bbs;
      Screen problems;
      bbs.fs.removeFile(g.dataFile);
      if (empty) bbs.fs.addFile(g.dataFile, "");
      PageInput input = bbs.ctx.input();
      input.problems = &problems;
      EXPECT_EQ(generatePage(input, g.kind).kind, PageOutcome::Kind::empty);
      EXPECT_EQ(rowTextTrimmed(bbs.screen, 1), g.progress + g.none);
      EXPECT_EQ(rowTextTrimmed(problems, 1), "");
      EXPECT_EQ(bbs.fs.contents(g.page), kHeader + "\r\n");
    }
  }
}

// The templates are needed all the same, so a missing one shows now and
// not on the day the board gets its first caller.
TEST(GeneratePageTest, AnEmptyListStillNeedsItsTemplates) {
  Bbs bbs;
  bbs.fs.removeFile("/dos/c/RG/DATA/LASTON.DAT");
  bbs.fs.removeFile("/dos/c/RG/TPL/LASTCALL.htt");
  const std::optional<Failure> failure = bbs.run(kLastCallersPage);
  ASSERT_TRUE(failure.has_value());
  EXPECT_EQ(failure->status, 255);
  EXPECT_TRUE(bbs.pages().empty());
}

TEST(GeneratePageTest, DataFileNames) {
  struct Case {
    const char* name;
    const PageKind& kind;
    std::string dataPath;
    std::string moveTo;  // where the data file is put instead, if anywhere
    std::string line;
  };
  // Directory and file name are joined with nothing between: C:\RG\DATA and users.dat give
  // C:\RG\DATAusers.dat, which is found as DATAUSERS.DAT in /dos/c/RG, since the case of a DOS
  // name does not count.
  const std::vector<Case> cases = {
      {"the node file is only looked for under the node directory", kNodesPage, "C:\\RG\\DATA\\",
       "/dos/c/RG/DATA/MULTNODE.DAT", "generating node listing... no nodes yet."},
      {"the node file does not need the data directory", kNodesPage, "C:\\NOWHERE\\", "",
       "generating node listing... done."},
      {"directory and name are joined as they stand", kUsersPage, "C:\\RG\\DATA", "",
       "generating userlist... can't find C:\\RG\\DATAusers.dat, skipping..."},
      {"so a data directory without its backslash can still match", kUsersPage, "C:\\RG\\DATA",
       "/dos/c/RG/DATAUSERS.DAT", "generating userlist... done."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Bbs bbs;
    TestRecordWriter(bbs.ctx.system.bytes()).text(0, c.dataPath);
    const std::string original = &c.kind == &kNodesPage ? "/dos/c/RG/NODES/MULTNODE.DAT" : "/dos/c/RG/DATA/USERS.DAT";
    if (!c.moveTo.empty()) {
      bbs.fs.addFile(c.moveTo, *bbs.fs.contents(original));
      bbs.fs.removeFile(original);
    }
    EXPECT_FALSE(bbs.run(c.kind).has_value());
    EXPECT_EQ(rowTextTrimmed(bbs.screen, 1), c.line);
  }
}

TEST(GeneratePageTest, EmptyPrefixNamesTheFilesByExtensionAlone) {
  Bbs bbs;
  TestRecordWriter(bbs.ctx.settings.bytes()).text(cfg::userPrefix, "");
  // The brackets show where the list goes within its line: the row brings its own line end, so the
  // closing bracket starts a new line in the page.
  bbs.fs.addFile("/dos/c/RG/TPL/.hta", "[<!--liststats-->]");
  bbs.fs.addFile("/dos/c/RG/TPL/.htt", "<!--username-->");
  EXPECT_FALSE(bbs.run(kUsersPage).has_value());
  EXPECT_EQ(bbs.fs.contents("/dos/c/RG/WWW/.htm"), kHeader + "[Ann\r\n]\r\n");
}

TEST(GeneratePageTest, FatalProblems) {
  struct Case {
    const char* name;
    const PageKind& kind;
    std::vector<std::string> remove;
    std::string message;
  };
  // The first case removes the templates along with the data file, and the data file is the one
  // named: it is checked first. Its message gives the bare file name, while those for templates
  // give the full path.
  const std::vector<Case> cases = {
      {"history file missing",
       kHistoryPage,
       {"/dos/c/RG/DATA/HISTORY.DAT", "/dos/c/RG/TPL/HIST.hta", "/dos/c/RG/TPL/HIST.htt"},
       "can't find history.dat!"},
      {"page template missing", kUsersPage, {"/dos/c/RG/TPL/USERS.hta"}, "can't find C:\\RG\\TPL\\USERS.hta!"},
      {"both templates missing: the page template is named",
       kUsersPage,
       {"/dos/c/RG/TPL/USERS.hta", "/dos/c/RG/TPL/USERS.htt"},
       "can't find C:\\RG\\TPL\\USERS.hta!"},
      {"row template missing", kUsersPage, {"/dos/c/RG/TPL/USERS.htt"}, "can't find C:\\RG\\TPL\\USERS.htt!"},
      {"node listing's page template missing",
       kNodesPage,
       {"/dos/c/RG/TPL/NODES.hta"},
       "can't find C:\\RG\\TPL\\NODES.hta!"},
      {"history's row template missing", kHistoryPage, {"/dos/c/RG/TPL/HIST.htt"}, "can't find C:\\RG\\TPL\\HIST.htt!"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Bbs bbs;
    for (const auto& path : c.remove) bbs.fs.removeFile(path);
    const auto failure = bbs.run(c.kind);
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->status, 255);
    EXPECT_EQ(failure->problem.text.joined(), c.message);
    EXPECT_FALSE(failure->ioReport);
    // Trimming drops the space at the end of the progress text, so it is put back. Nothing follows
    // it: generatePage leaves the message of a failed page to its caller, and reportPageOutcome
    // writes nothing for it.
    EXPECT_EQ(rowTextTrimmed(bbs.screen, 1) + " ", generatorOf(c.kind).progress);
    EXPECT_TRUE(bbs.pages().empty());
  }
}

// A file system on which the page of the user list is USERS.DAT, as a hard
// link in the output directory would make it.
class PageIsTheDataFile : public MemoryFileSystem {
 public:
  using MemoryFileSystem::MemoryFileSystem;
  std::optional<FileIdentity> identity(const std::string& name) override {
    // Any name in the output directory takes the identity of the user file, so the page is seen as
    // that file before it exists. The names are compared in DOS form, as the run passes them.
    if (name.rfind("C:\\RG\\WWW\\", 0) == 0) return MemoryFileSystem::identity("C:\\RG\\DATA\\USERS.DAT");
    return MemoryFileSystem::identity(name);
  }
};

TEST(GeneratePageTest, TheSameFileRefusalShowsItsNamesLiterally) {
  // A prefix from webtally.cfg holding a colour code, a bell and a
  // backspace: the refusal names it as it is, in the message's own colour,
  // and the terminal neither rings nor moves back.
  Bbs bbs;
  PageIsTheDataFile fs{bbs.env, "/bbs"};
  // This file system has its own store, so the board is copied over file by file. filePaths names
  // files, not directories, hence the separate call for the output directory, which is still
  // empty.
  for (const std::string& path : bbs.fs.filePaths()) fs.addFile(path, *bbs.fs.contents(path));
  fs.addDirectory("/dos/c/RG/WWW");
  const std::string prefix = "U|04\a\bR";
  bbs.ctx.settings.setText(SettingsField::userPrefix, prefix);
  // Both templates must be there under the odd prefix: buildPage returns the failure of a fatal
  // plan before expand gets to compare the page with the files the run reads.
  fs.addFile("/dos/c/RG/TPL/" + prefix + ".hta", "<!--liststats-->");
  fs.addFile("/dos/c/RG/TPL/" + prefix + ".htt", "<!--username-->");
  PageRun run{bbs.screen, fs, bbs.env, bbs.clock, bbs.ctx.settings, bbs.ctx.system, "C:\\RG\\TPL\\"};
  const PageOutcome outcome = generatePage(run.input(), kUsersPage);
  ASSERT_EQ(outcome.kind, PageOutcome::Kind::failed);
  EXPECT_EQ(outcome.failure.status, 255);
  Screen screen;
  reportFailure(screen, outcome.failure);
  const std::string shown =
      "won't write C:\\RG\\WWW\\" + prefix + ".htm: it is the same file as C:\\RG\\DATA\\USERS.DAT!";
  EXPECT_EQ(rowTextTrimmed(screen, 1), shown);
  // Each cell is checked, since an obeyed colour code would change the colour from its place in
  // the name onwards and leave the start of the line as it was.
  for (int column = 1; column <= static_cast<int>(shown.size()); ++column) {
    SCOPED_TRACE(column);
    EXPECT_EQ(screen.cell(column, 1).attr.foreground, 12);
  }
  EXPECT_EQ(fs.contents("/dos/c/RG/DATA/USERS.DAT"), bbs.fs.contents("/dos/c/RG/DATA/USERS.DAT"));
}

// A failure of any one file operation while a page is built ends the run
// with that error; the page is then either the previous one, untouched, or
// the complete new one, and no temporary file is left behind.
TEST(GeneratePageTest, FailedFileOperationKeepsThePreviousPage) {
  const std::string oldPage = "the page of yesterday";
  auto prepare = [&oldPage](Bbs& bbs) {
    // Enough users and row text for a page and a data file read in several blocks.
    std::string users = TestRecord(512).text(0, "SYSOP").bytes();
    // With the one before, 701 records of 512 bytes make 358,912 bytes to read. The 700 listed
    // rows hold 150 equals signs each, which alone is 105,000 bytes of page, so the size check
    // below can ask for 100,000.
    for (int i = 0; i < 700; ++i) users += TestRecord(512).text(0, "user").bytes();
    bbs.fs.addFile("/dos/c/RG/DATA/USERS.DAT", users);
    bbs.fs.addFile("/dos/c/RG/TPL/USERS.htt",
                   "<tr><td><!--username--></td>\r\n<td>" + std::string(150, '=') + "</td></tr>");
    bbs.fs.addFile("/dos/c/RG/TPL/USERS.hta", "<html>\r\n<table><!--liststats--></table>\r\n</html>");
    bbs.fs.addFile("/dos/c/RG/WWW/USERS.htm", oldPage);
  };

  Bbs reference;
  prepare(reference);
  // prepare works on the same file system, so the count is taken after it and subtracted; what is
  // left are the operations of the build alone.
  const int before = reference.fs.operationCount();
  ASSERT_FALSE(reference.run(kUsersPage).has_value());
  const int operations = reference.fs.operationCount() - before;
  const std::string newPage = *reference.fs.contents("/dos/c/RG/WWW/USERS.htm");
  ASSERT_GT(newPage.size(), 100000u);
  ASSERT_GE(operations, 8);

  // One round past the last operation is added, in which the failure is never reached. It must
  // build the page, which shows that the count covers the whole build.
  for (int k = 1; k <= operations + 1; ++k) {
    SCOPED_TRACE("failing operation " + std::to_string(k));
    Bbs bbs;
    prepare(bbs);
    bbs.fs.failOperation(k, 152);
    const auto failure = bbs.run(kUsersPage);
    if (k <= operations) {
      ASSERT_TRUE(failure.has_value());
      EXPECT_EQ(failure->status, 152);
      EXPECT_TRUE(failure->ioReport);
      const std::string text = failure->problem.text.joined();
      EXPECT_EQ(text.rfind("Runtime error 152 at ", 0), 0u) << text;
      const auto page = bbs.fs.contents("/dos/c/RG/WWW/USERS.htm");
      // Compared inside EXPECT_TRUE, so a mismatch prints the size and not two texts, one of them
      // over 100,000 bytes. The new page may stand when the failing step comes after the rename.
      EXPECT_TRUE(page == oldPage || page == newPage) << "a page of " << page.value_or("").size() << " bytes";
      EXPECT_EQ(rowTextTrimmed(bbs.screen, 1), "generating userlist...");
    } else {
      EXPECT_FALSE(failure.has_value());
      EXPECT_EQ(bbs.fs.contents("/dos/c/RG/WWW/USERS.htm"), newPage);
    }
    for (const auto& path : bbs.fs.filePaths()) EXPECT_EQ(path.find(".tmp"), std::string::npos) << path;
  }
}

// BBSLIST.BBS of 256-byte records: the name at 21, the next record's
// index at 174.
std::string linkedList(const std::vector<std::pair<std::string, std::int32_t>>& entries) {
  std::string bytes;
  // An entry's place in the list is its record index: with ALPHA 2, CHARLIE -1, BRAVO 1 the walk
  // goes from record 0 to 2 to 1 and ends at -1.
  for (const auto& [name, next] : entries) bytes += TestRecord(256).text(21, name).s32(174, next).bytes();
  return bytes;
}

TEST(GeneratePageTest, WithoutBbsListDatTheLinkedListIsFollowed) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::int32_t>> entries;
    std::string rows;
  };
  // The walk stops at the first link that is negative, past the end or back at a record already
  // listed. Records that no link reaches, such as BRAVO where ALPHA links to 5, stay out.
  const std::vector<Case> cases = {
      {"in the order of the links", {{"ALPHA", 2}, {"CHARLIE", -1}, {"BRAVO", 1}}, "ALPHA\r\nBRAVO\r\nCHARLIE\r\n"},
      {"a link back to a listed record ends it", {{"ALPHA", 1}, {"BRAVO", 0}}, "ALPHA\r\nBRAVO\r\n"},
      {"a record linking to itself", {{"ALPHA", 0}}, "ALPHA\r\n"},
      {"a link past the end ends it", {{"ALPHA", 5}, {"BRAVO", -1}}, "ALPHA\r\n"},
      {"any negative link ends it", {{"ALPHA", -7}, {"BRAVO", -1}}, "ALPHA\r\n"},
      {"an empty file lists nothing", {}, ""},
  };
  const auto line = [](const std::string& rows) {
    return std::string("generating bbslist... from C:\\RG\\DATA\\bbslist.bbs... ") +
           (rows.empty() ? "no other boards yet." : "done.");
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bbs bbs;
    bbs.fs.removeFile("/dos/c/RG/DATA/BBSLIST.DAT");
    bbs.fs.addFile("/dos/c/RG/DATA/BBSLIST.BBS", linkedList(c.entries));
    EXPECT_FALSE(bbs.run(kBbsListPage).has_value());
    EXPECT_EQ(rowTextTrimmed(bbs.screen, 1), line(c.rows));
    EXPECT_EQ(bbs.fs.contents("/dos/c/RG/WWW/BBSLIST.htm"), kHeader + c.rows + "\r\n");
  }
}

// A linked list in a sparse file of 4 EiB: record 0 links to the last
// record a link can reach, which ends the list; every other byte is zero.
class SparseLinkedList : public InputFile {
 public:
  static constexpr std::uint64_t kRecord = 256;
  static constexpr std::int64_t kFar = 2147483647;
  // 2 to the power 62 bytes are 2 to the power 54 records of 256, far more than a 32-bit link can
  // name, so a link to kFar still falls inside the file.
  std::uint64_t size() override { return std::uint64_t{1} << 62; }
  std::size_t readAt(std::uint64_t offset, std::span<std::uint8_t> out) override {
    // A read that runs over the end is cut short. The subtraction is unsigned, so offset must not
    // be larger than the size.
    const std::size_t got = static_cast<std::size_t>(std::min<std::uint64_t>(out.size(), size() - offset));
    for (std::size_t i = 0; i < got; ++i) out[i] = byteAt(offset + i);
    return got;
  }

 private:
  static std::uint8_t byteAt(std::uint64_t at) {
    // The link, a little-endian 32-bit number at offset 174 of a record.
    const std::uint64_t record = at / kRecord, inRecord = at % kRecord;
    if (inRecord < 174 || inRecord >= 178) return 0;
    // 0xFFFFFFFF read as a signed number is -1, the end of the list. The remaining records link to
    // 0, but the walk does not come to them.
    const std::uint32_t link = record == 0                                  ? static_cast<std::uint32_t>(kFar)
                               : record == static_cast<std::uint64_t>(kFar) ? 0xFFFFFFFFu
                                                                            : 0u;
    // Takes the byte of the link that belongs at this offset, lowest first: for kFar, 0x7FFFFFFF,
    // offsets 174 to 176 give 0xFF and 177 gives 0x7F.
    return static_cast<std::uint8_t>(link >> (8 * (inRecord - 174)));
  }
};

TEST(GeneratePageTest, ALinkedListTakesMemoryForItsEntriesNotForTheFile) {
  const PageKind& kind = kBbsListPage;
  BbsLayouts layouts = y2kLayouts();
  // Puts the linked record layout in place of the usual one, and must come before recordSize is
  // asked for: the stream would otherwise cut the file into records of the wrong size.
  ASSERT_TRUE(kind.linked.adopt(layouts));
  SparseLinkedList file;
  RecordStream records(file, kind.recordSize(layouts), "BBSLIST.BBS");
  std::vector<std::int64_t> visited;
  forEachListed(kind, SettingsRecord{}, layouts, records, ListingSource::linkedFile,
                [&](std::int64_t index, RecordBytes) { visited.push_back(index); });
  // Just the two linked records are visited. Marking visited records in a table as long as the
  // file would need more memory than a machine has, so a walk that did so could not pass here.
  EXPECT_EQ(visited, (std::vector<std::int64_t>{0, SparseLinkedList::kFar}));
}

TEST(GeneratePageTest, TheLinkedListIsReadOnlyWhereThereIsNoBbsListDat) {
  {
    SCOPED_TRACE("BBSLIST.DAT wins");
    Bbs bbs;
    bbs.fs.addFile("/dos/c/RG/DATA/BBSLIST.BBS", linkedList({{"LINKED", -1}}));
    EXPECT_FALSE(bbs.run(kBbsListPage).has_value());
    EXPECT_EQ(bbs.fs.contents("/dos/c/RG/WWW/BBSLIST.htm"), kHeader + "Cave\r\n\r\n");
  }
  {
    SCOPED_TRACE("versions without the linked list list no boards");
    Bbs bbs;
    // This version's layouts have no linked records, so the file is left alone: the progress line
    // shows no path, and the page gets an empty list though BBSLIST.BBS is there.
    bbs.ctx.layouts = &v119Layouts();
    bbs.fs.removeFile("/dos/c/RG/DATA/BBSLIST.DAT");
    bbs.fs.addFile("/dos/c/RG/DATA/BBSLIST.BBS", linkedList({{"LINKED", -1}}));
    EXPECT_FALSE(bbs.run(kBbsListPage).has_value());
    EXPECT_EQ(rowTextTrimmed(bbs.screen, 1), "generating bbslist... no other boards yet.");
    EXPECT_EQ(bbs.fs.contents("/dos/c/RG/WWW/BBSLIST.htm"), kHeader + "\r\n");
  }
}

// Renegade 1.19 and later write BBSLIST.DAT with 595- or 706-byte records;
// the file's size tells which.
TEST(GeneratePageTest, TheBbsListsRecordSizeFollowsTheFilesSize) {
  struct Case {
    const char* name;
    std::string file;
    std::string rows;
  };
  const std::string narrow = TestRecord(595).text(8, "NARROW").bytes();
  const std::string wide = TestRecord(706).text(14, "WIDE").bytes();  // nothing at 8
  // Worked through fitToFile: 2 x 706 = 1412 divides by 706 and leaves 222 by 595, so the wide
  // layout is taken; 2 x 595 = 1190 does not divide by 706. 596 bytes fit neither and stay narrow,
  // with one whole record and the odd byte left out.
  const std::vector<Case> cases = {
      {"595-byte records", narrow + narrow, "NARROW\r\nNARROW\r\n"},
      {"706-byte records", wide + wide, "WIDE\r\nWIDE\r\n"},
      {"a size of neither is read as 595-byte records", narrow + "x", "NARROW\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bbs bbs;
    bbs.ctx.layouts = &v119Layouts();
    bbs.fs.addFile("/dos/c/RG/DATA/BBSLIST.DAT", c.file);
    EXPECT_FALSE(bbs.run(kBbsListPage).has_value());
    EXPECT_EQ(bbs.fs.contents("/dos/c/RG/WWW/BBSLIST.htm"), kHeader + c.rows + "\r\n");
  }
}

// A plan looks at which files are there and decides what the build does,
// writing nothing, showing nothing and reading no record.
TEST(GeneratePageTest, APlanTellsWhatIsMissingAndWhatThatMeans) {
  struct Case {
    const char* name;
    const PageKind& kind;
    std::vector<std::string> remove;
    PlanVerdict verdict;
    std::string problem;
  };
  // A file the board may lack brings no problem text, as its page is still built. Bbs has no
  // INDEX.hta, and the front page's templates are optional, so that plan comes out as absent and
  // not as fatal.
  const std::vector<Case> cases = {
      {"everything there", kUsersPage, {}, PlanVerdict::build, ""},
      {"a data file the page skips without",
       kUsersPage,
       {"/dos/c/RG/DATA/USERS.DAT"},
       PlanVerdict::skip,
       "can't find C:\\RG\\DATA\\users.dat, skipping..."},
      {"a data file a board may lack", kLastCallersPage, {"/dos/c/RG/DATA/LASTON.DAT"}, PlanVerdict::emptyList, ""},
      {"a data file the run cannot do without",
       kHistoryPage,
       {"/dos/c/RG/DATA/HISTORY.DAT"},
       PlanVerdict::fatal,
       "can't find history.dat!"},
      {"a missing template",
       kHistoryPage,
       {"/dos/c/RG/TPL/HIST.htt"},
       PlanVerdict::fatal,
       "can't find C:\\RG\\TPL\\HIST.htt!"},
      {"the skip comes before the templates",
       kUsersPage,
       {"/dos/c/RG/DATA/USERS.DAT", "/dos/c/RG/TPL/USERS.hta"},
       PlanVerdict::skip,
       "can't find C:\\RG\\DATA\\users.dat, skipping..."},
      {"a front page without its template", kFrontPage, {}, PlanVerdict::absent, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bbs bbs;
    for (const std::string& path : c.remove) bbs.fs.removeFile(path);
    // Taken after the removals and compared below, so a file the plan made or deleted anywhere on
    // the board would show, not just one in the output directory.
    const std::vector<std::string> files = bbs.fs.filePaths();
    const PagePlan plan = planPage(bbs.ctx.input(), c.kind);
    EXPECT_EQ(plan.verdict, c.verdict);
    EXPECT_EQ(plan.problem.text.joined(), c.problem);
    EXPECT_EQ(rowTextTrimmed(bbs.screen, 1), "");
    EXPECT_EQ(bbs.fs.filePaths(), files);
    EXPECT_TRUE(bbs.pages().empty());
  }
}

// What a page reads is what a change to the board must rebuild it for; the
// front page reads the last callers' file for its list, and only with its
// row template there.
TEST(GeneratePageTest, APlanListsItsInputsAndTheStepsOfItsBuild) {
  Bbs bbs;
  bbs.fs.addFile("/dos/c/RG/TPL/INDEX.hta", "<!--liststats-->");
  const PageInput input = bbs.ctx.input();
  const auto holds = [](const PagePlan& plan, const std::string& name) {
    return std::find(plan.inputs.begin(), plan.inputs.end(), name) != plan.inputs.end();
  };

  const PagePlan users = planPage(input, kUsersPage);
  EXPECT_EQ(users.pageName, "C:\\RG\\WWW\\USERS.htm");
  EXPECT_EQ(users.data.fileName, "C:\\RG\\DATA\\USERS.DAT");
  for (const char* name : {"webtally.cfg", "C:\\RG\\DATA\\USERS.DAT", "C:\\RG\\NODES\\MULTNODE.DAT",
                           "C:\\RG\\TPL\\USERS.hta", "C:\\RG\\TPL\\USERS.htt"}) {
    EXPECT_TRUE(holds(users, name)) << name;
  }
  EXPECT_FALSE(holds(users, "C:\\RG\\DATA\\LASTON.DAT"));
  EXPECT_EQ(users.kept, KeptStep::none);

  const PagePlan front = planPage(input, kFrontPage);
  EXPECT_EQ(front.verdict, PlanVerdict::build);
  EXPECT_EQ(front.pageName, "C:\\RG\\WWW\\INDEX.htm");
  // The plan keeps two kinds: the front page's own for its texts, and in records the one whose
  // rows it lists, taken from recordsOf.
  EXPECT_EQ(front.records, &kLastCallersPage);
  EXPECT_TRUE(holds(front, "C:\\RG\\DATA\\LASTON.DAT"));
  EXPECT_TRUE(front.rowTemplate.empty());
  // Without INDEX.htt there is no row to fill, so expand gets an empty file in place of LASTON.DAT
  // and the list tag lists nothing. The data file stays among the inputs all the same.
  EXPECT_FALSE(front.readsRecords);

  // Where the board empties LASTON.DAT nightly, the last callers' page
  // merges the kept calls and saves them; the front page only merges them.
  bbs.ctx.layouts = &v119Layouts();
  PageInput emptied = bbs.ctx.input();
  emptied.keptCallers = {.name = "/state/callers.dat", .directory = "/state/", .formerName = "webtally-callers.dat"};
  EXPECT_EQ(planPage(emptied, kLastCallersPage).kept, KeptStep::mergeAndSave);
  // Both pages merge the kept calls into their list, but the front page's plan has no saving step,
  // so building it leaves the kept file as it was.
  EXPECT_EQ(planPage(emptied, kFrontPage).kept, KeptStep::merge);
  EXPECT_TRUE(holds(planPage(emptied, kLastCallersPage), "/state/callers.dat"));
  EXPECT_TRUE(holds(planPage(emptied, kLastCallersPage), "webtally-callers.dat"));
  EXPECT_FALSE(holds(planPage(emptied, kUsersPage), "/state/callers.dat"));
  EXPECT_EQ(planPage(emptied, kUsersPage).kept, KeptStep::none);
}

// A failed build is a value: the process that made it goes on, and the
// next build of the same page, once the board is put right, succeeds.
TEST(GeneratePageTest, AFailedBuildLeavesTheProcessToBuildAgain) {
  struct Case {
    const char* name;
    std::function<void(Bbs&)> breakIt;
    std::function<void(Bbs&)> mendIt;
    int status;
  };
  const std::string history = *Bbs().fs.contents("/dos/c/RG/DATA/HISTORY.DAT");
  // The second case needs no mending: the failure is set for one operation, so the first build
  // uses it up and the next runs through.
  const std::vector<Case> cases = {
      {"a file the run cannot do without", [](Bbs& b) { b.fs.removeFile("/dos/c/RG/DATA/HISTORY.DAT"); },
       [&](Bbs& b) { b.fs.addFile("/dos/c/RG/DATA/HISTORY.DAT", history); }, 255},
      {"a read that fails", [](Bbs& b) { b.fs.failOperation(4, 152); }, [](Bbs&) {}, 152},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bbs bbs;
    c.breakIt(bbs);
    const PageOutcome first = generatePage(bbs.ctx.input(), kHistoryPage);
    ASSERT_EQ(first.kind, PageOutcome::Kind::failed);
    EXPECT_EQ(first.failure.status, c.status);
    EXPECT_TRUE(bbs.pages().empty());
    c.mendIt(bbs);
    const PageOutcome second = generatePage(bbs.ctx.input(), kHistoryPage);
    EXPECT_EQ(second.kind, PageOutcome::Kind::built);
    EXPECT_EQ(bbs.fs.contents("/dos/c/RG/WWW/HIST.htm"), kHeader + "6\r\n7\r\n\r\n");
    for (const auto& path : bbs.fs.filePaths()) EXPECT_EQ(path.find(".tmp"), std::string::npos) << path;
  }
}

// The windows of the listings: from a record on, the last N, and the first N
// by a value (largest first, the earlier of two equal ones first).
TEST(GeneratePageTest, EachListingWindowListsItsRecords) {
  struct Case {
    const char* name;
    Listing listing;
    std::int16_t length;
    std::vector<std::int64_t> listed;
  };
  const auto callers = [](const BbsLayouts& layouts, RecordBytes record) -> std::int64_t {
    return HistoryView(record, layouts.history).number(HistoryField::callers);
  };
  using W = Listing::Window;
  const SettingsField length = SettingsField::historyDays;
  // The callers are 5, 9, 7, 9, 1 for records 0 to 4. By value, the two nines come first in file
  // order, then 7: records 1, 3, 2; a length of ten adds 5 and 1, records 0 and 4. The last three
  // begin at 5 - 3 = 2. The first two cases take no notice of the length.
  const std::vector<Case> cases = {
      {"every record", {}, 3, {0, 1, 2, 3, 4}},
      {"from the second", {.from = 1}, 3, {1, 2, 3, 4}},
      {"the last three", {.window = W::lastOnes, .length = length}, 3, {2, 3, 4}},
      {"the last ten of five", {.window = W::lastOnes, .length = length}, 10, {0, 1, 2, 3, 4}},
      {"the first three by callers", {.window = W::firstByValue, .length = length, .value = callers}, 3, {1, 3, 2}},
      {"the first ten by callers",
       {.window = W::firstByValue, .length = length, .value = callers},
       10,
       {1, 3, 2, 0, 4}},
      {"none by callers", {.window = W::firstByValue, .length = length, .value = callers}, 0, {}},
  };
  // Five days, callers at offset 25: 5, 9, 7, 9, 1.
  std::string file;
  for (const std::int32_t n : {5, 9, 7, 9, 1}) file += TestRecord(65).s32(25, n).bytes();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PageKind kind = kHistoryPage;
    kind.listing = c.listing;
    SettingsRecord settings;
    TestRecordWriter(settings.bytes()).u16(cfg::historyDays, static_cast<std::uint16_t>(c.length));
    BytesInputFile input(std::vector<std::uint8_t>(file.begin(), file.end()));
    RecordStream records(input, 65, "HISTORY.DAT");
    std::vector<std::int64_t> listed;
    // Visits carry the record's index in the file, so the choice of records and the order of the
    // calls are both checked.
    forEachListed(kind, settings, y2kLayouts(), records, ListingSource::dataFile,
                  [&](std::int64_t index, RecordBytes) { listed.push_back(index); });
    EXPECT_EQ(listed, c.listed);
  }
}

}  // namespace
}  // namespace webtally
