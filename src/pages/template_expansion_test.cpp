/*
 * Runs expandTemplate on files held in memory and compares whole pages byte for byte. A test sets
 * the window lengths and stores the templates "P" first; expand() then writes the records to a
 * data file, streams them through the expansion and returns the finished page. Wrappers around the
 * file system and the data file note which templates are opened, count the reads of records and
 * pretend that a file is longer than it is. Tests that matter to the threaded path are repeated
 * for each entry of kSharings, so that listing on one thread and on several must give the same
 * bytes.
 */
#include "pages/template_expansion.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "page_expectations.h"
#include "support/fake_environment.h"
#include "support/fake_full_screen.h"
#include "support/fixed_clock.h"
#include "support/memory_file_system.h"
#include "support/page_run.h"
#include "support/record_builder.h"
#include "support/renegade_files.h"
#include "terminal/screen.h"

namespace webtally {
namespace {

namespace cfg = renegade_files::cfg;

using testing_pages::kHeader;

using Record = TestRecord;

// Notes every file opened for reading.
class OpenRecordingFileSystem : public FileSystem {
 public:
  explicit OpenRecordingFileSystem(FileSystem& inner) : inner_(inner) {}
  bool fileExists(const std::string& name) override { return inner_.fileExists(name); }
  bool directoryExists(const std::string& name) override { return inner_.directoryExists(name); }
  std::unique_ptr<InputFile> openRead(const std::string& name) override {
    // Noted before the call is passed on, so a file that cannot be opened is listed too, under the
    // DOS name the caller used.
    opened.push_back(name);
    return inner_.openRead(name);
  }
  std::optional<FileIdentity> identity(const std::string& name) override { return inner_.identity(name); }
  std::optional<FileStamp> stamp(const std::string& name) override { return inner_.stamp(name); }
  // Not noted: opened holds the files read, and the page being written is not among them.
  std::unique_ptr<OutputFile> createReplacing(const std::string& name, LinkHandling links) override {
    return inner_.createReplacing(name, links);
  }
  void renameFile(const std::string& name, const std::string& newName) override { inner_.renameFile(name, newName); }
  void deleteFile(const std::string& name) override { inner_.deleteFile(name); }
  void createDirectory(const std::string& name) override { inner_.createDirectory(name); }
  // Grows for as long as the test runs, in the order of opening, with a file named twice if it is
  // opened twice. Tests that compare the whole list therefore expand only one page.
  std::vector<std::string> opened;

 private:
  FileSystem& inner_;
};

// Counts the reads of the data file, which may come from several threads.
class ReadCountingFile : public InputFile {
 public:
  explicit ReadCountingFile(std::unique_ptr<InputFile> inner) : inner_(std::move(inner)) {}
  std::uint64_t size() override { return inner_->size(); }
  std::size_t readAt(std::uint64_t offset, std::span<std::uint8_t> out) override {
    // Each call counts, also one that finds no bytes left.
    ++reads;
    return inner_->readAt(offset, out);
  }
  // Atomic because worker threads may read at the same time, and a plain int would then be a data
  // race.
  std::atomic<int> reads = 0;

 private:
  std::unique_ptr<InputFile> inner_;
};

// A file whose size says it holds more than it does: what the rest of a
// listing meets when the BBS shrinks the file under it.
class ClaimingFile : public InputFile {
 public:
  // Only refers to the inner file, which has to live at least as long as this one.
  ClaimingFile(InputFile& inner, std::uint64_t size) : inner_(inner), size_(size) {}
  std::uint64_t size() override { return size_; }
  // Reads go to the real file unchanged, so a record beyond its true end is missing although
  // size() has promised it.
  std::size_t readAt(std::uint64_t offset, std::span<std::uint8_t> out) override { return inner_.readAt(offset, out); }

 private:
  InputFile& inner_;
  std::uint64_t size_;
};

// Every record listed by the run's own thread, then on several threads
// with one record a block (as many blocks as records) and with a few
// rows a block.
const std::vector<RowSharing> kSharings = {
    {.threads = 1},
    {.threads = 3, .blockBytes = 1},
    {.threads = 4, .blockBytes = 3 * 512, .blockRowBytes = 1 << 20},
    {.threads = 2, .blockBytes = 1 << 20, .blockRowBytes = 300},
};

// Names the sharing in a failure message, since the same case runs once for each of them.
std::string sharingName(const RowSharing& sharing) {
  return std::to_string(sharing.threads) + " threads, blocks of " + std::to_string(sharing.blockBytes) +
         " record bytes or " + std::to_string(sharing.blockRowBytes) + " row bytes";
}

// The members are made in the order they are declared and depend on it: memory takes env, fs wraps
// memory, and ctx takes the screen, fs, env and the clock. Moving one above what it is built from
// would hand out an object that does not exist yet.
class TemplateExpansionTest : public ::testing::Test {
 protected:
  // Maps drive C to a directory, so "C:\RG\TPL\P.hta" in the settings is "/dos/c/RG/TPL/P.hta" in
  // the memory file system. The tests use both spellings for the same files.
  FakeEnvironment env{{{"WEBTALLY_DRIVE_C", "/dos/c"}}};
  MemoryFileSystem memory{env, "/bbs"};
  OpenRecordingFileSystem fs{memory};
  FixedClock clock{{2004, 7, 4}};
  Screen screen;
  FakeFullScreen fullScreen;
  PageRun ctx{screen, fs, env, clock, SettingsRecord{}, SystemRecord{}, "C:\\RG\\TPL\\"};
  // Reads made by the latest expand() alone, not a running total.
  int dataReads = 0;

  void SetUp() override {
    TestRecordWriter(ctx.settings.bytes())
        .text(cfg::outputPath, "C:\\RG\\WWW\\")     // output directory
        .text(cfg::templatePath, "C:\\RG\\TPL\\");  // template directory
    setLengths(1, 1);
    // No file lies in the output directory yet, so it has to be added by itself.
    memory.addDirectory("/dos/c/RG/WWW");
    TestRecordWriter(ctx.system.bytes()).text(369, "Cave");  // BBS name
  }

  // The last-callers and history windows.
  void setLengths(std::uint16_t lastCallers, std::uint16_t dailyStats) {
    // Both lengths are stored in 16 bits, so a case passes 0xFFFF for -1 and 0x8000 for -32768.
    TestRecordWriter(ctx.settings.bytes()).u16(cfg::lastCallersLength, lastCallers).u16(cfg::historyDays, dailyStats);
  }

  void templates(const std::string& page, const std::string* row) {
    memory.addFile("/dos/c/RG/TPL/P.hta", page);
    // A null row adds no row template, but it does not remove one that an earlier call stored.
    if (row) memory.addFile("/dos/c/RG/TPL/P.htt", *row);
  }

  // Expands the templates "P" over a data file holding `records` and then
  // `extra` bytes; gives the page.
  std::string expand(const PageKind& kind, std::size_t recordSize, const std::vector<Record>& records,
                     const std::string& extra = "") {
    std::string data;
    for (const auto& r : records) data += r.bytes();
    // Extra bytes shorter than a record stand for a last record that was not written in full.
    memory.addFile("/dos/c/RG/DATA/X.DAT", data + extra);
    // Opened through memory and not through fs, so that fs.opened lists the templates alone.
    ReadCountingFile file(memory.openRead("C:\\RG\\DATA\\X.DAT"));
    RecordStream stream(file, recordSize, "C:\\RG\\DATA\\X.DAT");
    expandTemplate(ctx.input(), kind, "P", stream);
    dataReads = file.reads;
    // A missing page becomes a text that no expected page equals, so the comparison fails with a
    // readable message.
    return memory.contents("/dos/c/RG/WWW/P.htm").value_or("<no page>");
  }
};

// Flags of 0 leave the user listed. Names are given as stored; the page shows them in proper case,
// "ANN" as "Ann".
Record user(const std::string& name, std::uint8_t flags = 0) { return Record(512).text(0, name).u8(362, flags); }

TEST_F(TemplateExpansionTest, PageWideTagsWithoutAList) {
  // Fields with all bits set show how each is read: total calls and total users come out as -1,
  // days online as 65535.
  TestRecordWriter(ctx.system.bytes())
      .text(369, "Cave & Co")    // BBS name
      .text(410, "555-0100")     // BBS phone
      .text(423, "Bob <sysop>")  // sysop name
      .u32(5904, 0xFFFFFFFF)     // total calls
      .u16(5908, 0xFFFF)         // total users, signed
      .u16(6365, 0xFFFF)         // days online, unsigned
      .s32(6371, 123456)         // total time
      .s32(6375, 7)              // total posts
      .s32(6379, 8)              // total downloads
      .s32(6383, -9);            // total uploads
  // No row template exists at all.
  templates(
      "<title><!--bbsname--></title>\r\n"
      "<!--bbsphone--> <!--sysopname--> <!--lastupdate-->\r\n"
      "<!--totalcalls--> <!--totalusers--> <!--totaltime--> <!--totalposts--> <!--totaldl--> <!--totalul--> "
      "<!--daysonline--> <!--bbsname-->\r\n"
      "|04red <!--username--> <!--BBSNAME-->",
      nullptr);

  // Page-wide tags match case-sensitively, so "<!--BBSNAME-->" stays, as do the record tag and the
  // colour code. The last template line has no line end but gets one on the page.
  EXPECT_EQ(expand(kUsersPage, 512, {user("SYSOP"), user("ANN")}), kHeader +
                                                                       "<title>Cave &amp; Co</title>\r\n"
                                                                       "555-0100 Bob &lt;sysop&gt; 07-04-2004\r\n"
                                                                       "-1 -1 123456 7 8 -9 65535 Cave &amp; Co\r\n"
                                                                       "|04red <!--username--> <!--BBSNAME-->\r\n");
  // Although there are two records, a page without the list tag never touches the data file, nor
  // does it open the row template.
  EXPECT_EQ(dataReads, 0);
  EXPECT_EQ(fs.opened, std::vector<std::string>{"C:\\RG\\TPL\\P.hta"});
}

TEST_F(TemplateExpansionTest, AValueHoldingATagShowsAsText) {
  TestRecordWriter(ctx.system.bytes()).text(369, "<!--sysopname-->").text(423, "Bob");
  templates("<!--bbsname--> by <!--sysopname-->", nullptr);
  // The name is turned into HTML text before it is inserted, so its brackets are gone by the time
  // the sysop tag is filled, and only the template's own tag becomes "Bob".
  EXPECT_EQ(expand(kUsersPage, 512, {}), kHeader + "&lt;!--sysopname--&gt; by Bob\r\n");
}

TEST_F(TemplateExpansionTest, ShapeOfTheListing) {
  const std::string oneLine = "<td><!--username--></td>";
  // Each row line brings its own line end, so text behind the list tag starts on a new line.
  const std::string rows = "<td>Ann</td>\r\n<td>Bob</td>\r\n";
  struct Case {
    const char* name;
    std::string page;
    std::string row;
    std::string expected;
  };
  // Only the first list tag of a line is looked for; the rest of the line is copied as it stands.
  // A lone carriage return ends a line, a lone line feed stays inside it, and Ctrl-Z ends the
  // template, so the list tag behind it gives no rows. That literal is split because "\x1Ae" would
  // take the e as a further hex digit.
  const std::vector<Case> cases = {
      {"text around the tag", "before<!--liststats-->after", oneLine, "before" + rows + "after\r\n"},
      {"tag alone on its line", "a\r\n<!--liststats-->\r\nz", oneLine, "a\r\n" + rows + "\r\nz\r\n"},
      {"a second tag on the line is text", "[<!--liststats-->|<!--liststats-->]", oneLine,
       "[" + rows + "|<!--liststats-->]\r\n"},
      {"a tag on each of two lines lists twice", "<!--liststats-->\r\n<!--liststats-->", oneLine,
       rows + "\r\n" + rows + "\r\n"},
      {"three row lines per record", "<!--liststats-->", "<tr>\r\n<td><!--username--></td>\r\n</tr>\r\n",
       "<tr>\r\n<td>Ann</td>\r\n</tr>\r\n<tr>\r\n<td>Bob</td>\r\n</tr>\r\n\r\n"},
      {"empty row template, one empty line per record", "[<!--liststats-->]", "", "[\r\n\r\n]\r\n"},
      {"empty page template", "", oneLine, "\r\n"},
      {"line ends and Ctrl-Z",
       "a\r\nb\nc\rd\x1A"
       "e<!--liststats-->",
       oneLine, "a\r\nb\nc\r\nd\r\n"},
      {"a long line keeps its list tag", std::string(300, 'x') + "<!--bbsname--><!--liststats-->", oneLine,
       std::string(300, 'x') + "Cave" + rows + "\r\n"},
      {"page lines keep colour codes and record tags; row lines get no page-wide tags",
       "|04<!--username--><!--liststats-->", "<!--username--> <!--bbsname--> |04",
       "|04<!--username-->Ann <!--bbsname--> <font color=#990000>\r\n"
       "Bob <!--bbsname--> <font color=#990000>\r\n\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    templates(c.page, &c.row);
    // Record 0, here SYSOP, is not listed on the users page, which is why the rows start with Ann.
    EXPECT_EQ(expand(kUsersPage, 512, {user("SYSOP"), user("ANN"), user("bob")}), kHeader + c.expected);
  }
}

TEST_F(TemplateExpansionTest, NothingListedJoinsTheTextAroundTheTag) {
  const std::string row = "<!--username-->";
  templates("before<!--liststats-->after", &row);
  EXPECT_EQ(expand(kUsersPage, 512, {}), kHeader + "beforeafter\r\n");
  EXPECT_EQ(expand(kUsersPage, 512, {user("SYSOP")}), kHeader + "beforeafter\r\n");
  // 511 bytes are one short of a record, so the file still counts as holding record 0 alone.
  EXPECT_EQ(expand(kUsersPage, 512, {user("SYSOP")}, std::string(511, 'x')), kHeader + "beforeafter\r\n");
}

struct WindowCase {
  const char* name;
  // A reference, so the page kind has to outlive the table of cases.
  const PageKind& kind;
  std::size_t recordSize;
  std::uint16_t lastCallers;
  std::uint16_t dailyStats;
  std::vector<Record> records;
  std::string extra;
  std::string row;
  // The text of each expected row, in order and without its line end.
  std::vector<std::string> listed;
};

Record call(std::int32_t number, std::uint8_t hidden = 0) { return Record(128).s32(69, number).u8(90, hidden); }
Record day(std::int32_t callers) { return Record(65).s32(25, callers); }
Record node(std::uint16_t user, std::uint8_t flags) { return Record(198).u16(0, user).u8(98, flags); }

// Each call is numbered with its own position in the file, so an expected list such as 15 to 24
// names the window directly.
std::vector<Record> calls(int n) {
  std::vector<Record> records;
  for (int i = 0; i < n; ++i) records.push_back(call(i));
  return records;
}
std::vector<Record> days(int n) {
  std::vector<Record> records;
  for (int i = 0; i < n; ++i) records.push_back(day(i));
  return records;
}
// Both ends are included: numbers(15, 24) gives ten texts.
std::vector<std::string> numbers(int first, int last) {
  std::vector<std::string> texts;
  for (int i = first; i <= last; ++i) texts.push_back(std::to_string(i));
  return texts;
}

TEST_F(TemplateExpansionTest, WhichRecordsAreListed) {
  // The last 10 of 25 start at 25 - 10 = 15. A window of 4 over 6 calls covers 2 to 5 before
  // hidden calls are dropped, so 2 and 4 remain and no older call moves up to fill the gaps. Nodes
  // are numbered by position from 1, so leaving out the second and fourth still shows 1, 3 and 5.
  // The flags 0xFD and 0xDF have all bits but the one that hides a record, which shows that the
  // others do not matter.
  const std::vector<WindowCase> cases = {
      {"users from record 1; flag 0x02 leaves a user out",
       kUsersPage,
       512,
       1,
       1,
       {user("U0"), user("U1"), user("U2", 0x02), user("U3", 0x03), user("U4", 0x01), user("U5", 0xFD)},
       "",
       "<!--username-->",
       {"U1", "U4", "U5"}},
      {"a trailing partial record is not read",
       kUsersPage,
       512,
       1,
       1,
       {user("U0"), user("U1")},
       std::string(511, 'x'),
       "<!--username-->",
       {"U1"}},
      {"every BBS from record 0",
       kBbsListPage,
       603,
       1,
       1,
       {Record(603).text(8, "B0"), Record(603).text(8, "B1")},
       "",
       "<!--bbsname-->",
       {"B0", "B1"}},
      {"the last 10 of 25 calls", kLastCallersPage, 128, 10, 1, calls(25), "", "<!--callnum-->", numbers(15, 24)},
      {"fewer calls than the window", kLastCallersPage, 128, 10, 1, calls(5), "", "<!--callnum-->", numbers(0, 4)},
      {"no last callers for 0", kLastCallersPage, 128, 0, 100, calls(5), "", "<!--callnum-->", {}},
      {"no last callers for -1", kLastCallersPage, 128, 0xFFFF, 100, calls(5), "", "<!--callnum-->", {}},
      {"no last callers for -32768", kLastCallersPage, 128, 0x8000, 100, calls(5), "", "<!--callnum-->", {}},
      {"hidden calls leave gaps in the window",
       kLastCallersPage,
       128,
       4,
       1,
       {call(0), call(1), call(2), call(3, 1), call(4), call(5, 0xFF)},
       "",
       "<!--callnum-->",
       {"2", "4"}},
      {"the last 10 of 25 days", kHistoryPage, 65, 1, 10, days(25), "", "<!--callers-->", numbers(15, 24)},
      {"a window wider than the file", kHistoryPage, 65, 1, 100, days(3), "", "<!--callers-->", numbers(0, 2)},
      {"no days for 0", kHistoryPage, 65, 100, 0, days(3), "", "<!--callers-->", {}},
      {"no days for -1", kHistoryPage, 65, 100, 0xFFFF, days(3), "", "<!--callers-->", {}},
      {"flag 0x20 leaves a node out; an empty node is listed",
       kNodesPage,
       198,
       1,
       1,
       {node(0, 0), node(1, 0x20), node(1, 0xDF), node(1, 0x21), node(2, 0)},
       "",
       "<!--nodenum-->",
       {"1", "3", "5"}},
  };
  for (const RowSharing& sharing : kSharings) {
    SCOPED_TRACE(sharingName(sharing));
    ctx.rowSharing = sharing;
    for (const auto& c : cases) {
      SCOPED_TRACE(c.name);
      setLengths(c.lastCallers, c.dailyStats);
      templates("<!--liststats-->", &c.row);
      std::string rows;
      for (const auto& text : c.listed) rows += text + "\r\n";
      // The last line end belongs to the template line that held the list tag; it is there even
      // when nothing is listed.
      EXPECT_EQ(expand(c.kind, c.recordSize, c.records, c.extra), kHeader + rows + "\r\n");
    }
  }
}

TEST_F(TemplateExpansionTest, MaxCallersIsTheBusiestListedDay) {
  struct Case {
    const char* name;
    std::uint16_t dailyStats;
    std::vector<std::int32_t> callers;
    std::string maxCallers;
    std::vector<std::string> listed;
  };
  // With a window of 3, the days 500, 5, 7 and 3 are cut to the last three, so the maximum is 7.
  // When no day is listed there is no largest value and the tag shows 0.
  const std::vector<Case> cases = {
      {"no days in the file", 10, {}, "0", {}},
      {"a window of no days", 0, {5, 9}, "0", {}},
      {"the busiest day is not the last", 10, {2, 9, 4}, "9", {"2", "9", "4"}},
      {"a busier day before the window does not count", 3, {500, 5, 7, 3}, "7", {"5", "7", "3"}},
      {"a listed day of no callers", 1, {40, 0}, "0", {"0"}},
      {"the largest count a day can hold", 2, {1, 0x7FFFFFFF}, "2147483647", {"1", "2147483647"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    setLengths(1, c.dailyStats);
    const std::string row = "<!--callers-->";
    // Before and after the list: the pass that finds the value leaves the
    // listing whole.
    templates("<!--maxcallers-->|<!--liststats-->|<!--maxcallers-->", &row);
    std::vector<Record> records;
    for (const std::int32_t n : c.callers) records.push_back(day(n));
    std::string rows;
    for (const auto& text : c.listed) rows += text + "\r\n";
    EXPECT_EQ(expand(kHistoryPage, 65, records), kHeader + c.maxCallers + "|" + rows + "|" + c.maxCallers + "\r\n");
  }
}

TEST_F(TemplateExpansionTest, MaxCallersIsFilledOnlyInTheHistoryPageTemplate) {
  const std::string row = "<!--callers--> <!--maxcallers-->";
  templates("<!--liststats-->", &row);
  // The maximum is filled in lines of the page template alone, so in a row line the tag comes out
  // as written.
  EXPECT_EQ(expand(kHistoryPage, 65, {day(3)}), kHeader + "3 <!--maxcallers-->\r\n\r\n");

  const std::string userRow = "<!--username-->";
  templates("<!--maxcallers--><!--liststats-->", &userRow);
  // The users page has no such value, so its page template keeps the tag as text too.
  EXPECT_EQ(expand(kUsersPage, 512, {user("SYSOP"), user("ANN")}), kHeader + "<!--maxcallers-->Ann\r\n\r\n");
}

TEST_F(TemplateExpansionTest, RowTemplateIsReadOncePerPage) {
  const std::string row = "<!--username-->";
  templates("<!--liststats-->\r\n<!--liststats-->", &row);
  std::vector<Record> users = {user("SYSOP")};
  std::string rows;
  for (int i = 0; i < 30; ++i) {
    users.push_back(user("u" + std::to_string(i)));
    rows += "U" + std::to_string(i) + "\r\n";
  }
  EXPECT_EQ(expand(kUsersPage, 512, users), kHeader + rows + "\r\n" + rows + "\r\n");
  // Two list tags with 30 rows each still open the row template once, and after the page template,
  // since it is read only when the first record is listed.
  EXPECT_EQ(fs.opened, (std::vector<std::string>{"C:\\RG\\TPL\\P.hta", "C:\\RG\\TPL\\P.htt"}));
}

TEST_F(TemplateExpansionTest, ZoneAndDateOfTheRun) {
  // Five hours behind the stored time: a logon at 15:07 is shown as 10:07am.
  env.set("TZ", "EST05");
  // One day before the fixture's date. It has to appear in the last update and in the age, while
  // the date of the logon comes from the record.
  clock.set({2004, 7, 3});
  const std::string row = "<!--logontime--> <!--bbsnode-->";
  templates("<!--lastupdate--><!--liststats-->", &row);
  // Logon 07-04-1999 15:07 as stored.
  EXPECT_EQ(expand(kLastCallersPage, 128, {Record(128).u8(0, 2).s32(81, 931100820)}),
            kHeader + "07-03-200407-04-1999 @ 10:07am 2\r\n\r\n");

  const std::string ageRow = "<!--age-->";
  templates("<!--liststats-->", &ageRow);
  // Born 07-04-1970: one day short of 34.
  EXPECT_EQ(expand(kUsersPage, 512, {user("SYSOP"), user("ANN").s32(293, 15897600)}), kHeader + "33\r\n\r\n");
}

// The newest moment the pages show, in the style of their stamps: the
// latest logon or logoff of a listed call, or logon of a caller on a node.
// It is made from the data alone, so it is the same at any time of day.
TEST_F(TemplateExpansionTest, AsOfIsTheNewestMomentShown) {
  // Both directory fields name the same place, where the call file and the node file are stored
  // below.
  TestRecordWriter(ctx.system.bytes()).text(0, "C:\\RG\\BBS\\").text(5910, "C:\\RG\\BBS\\");
  setLengths(5, 1);
  // Calls: node 0, logon at 81, logoff at 85, hidden at 90. Nodes: user at
  // 0, logon at 72. 931100820 is 07-04-1999 15:07.
  const auto call = [](std::int32_t logon, std::int32_t logoff, std::uint8_t hidden = 0) {
    // Hides the call() above inside this test: here the two moments matter and not the number, and
    // the result is the bytes for the file.
    return Record(128).s32(81, logon).s32(85, logoff).u8(90, hidden).bytes();
  };
  const auto node = [](std::uint16_t user, std::int32_t logon) {
    return Record(198).u16(0, user).s32(72, logon).bytes();
  };
  struct Case {
    const char* name;
    std::string calls;
    std::string nodes;
    const char* tz;
    const char* asOf;
  };
  // Node 0 in the fourth case has the latest logon of all, 931200000, but its user is 0, so nobody
  // is on it. The caller on the other node, at 931108020, is an hour later than the logoff at
  // 931104420, so 5:07pm wins over 4:07pm.
  const Case cases[] = {
      {"no calls, no nodes", "", "", "", ""},
      {"a logoff", call(931100820, 931104420) + call(931100000, 0), "", "", "07-04-1999 @ 4:07pm"},
      {"shown as a stamp is", call(931100820, 931104420), "", "EST05", "07-04-1999 @ 11:07am"},
      {"a caller on a node", call(931100820, 931104420), node(0, 931200000) + node(3, 931108020), "",
       "07-04-1999 @ 5:07pm"},
      {"a hidden call is not shown", call(931100820, 0) + call(931200000, 931200000, 1), "", "", "07-04-1999 @ 3:07pm"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Set for each case, because the zone of the case before would otherwise still hold.
    env.set("TZ", c.tz);
    memory.addFile("/dos/c/RG/BBS/LASTON.DAT", c.calls);
    memory.addFile("/dos/c/RG/BBS/MULTNODE.DAT", c.nodes);
    templates("as of <!--asof-->", nullptr);
    // The first and the last minute of the same day must give the same page, which a stamp taken
    // from the clock could not do.
    for (const LocalTime& time : {LocalTime{0, 0, 0}, LocalTime{23, 59, 0}}) {
      clock.set({2004, 7, 4}, time);
      EXPECT_EQ(expand(kUsersPage, 512, {}), kHeader + "as of " + c.asOf + "\r\n");
    }
  }
}

TEST_F(TemplateExpansionTest, LargePageIsWrittenWhole) {
  const std::string row = "<tr><td><!--username--></td><td>" + std::string(80, '.') + "</td></tr>";
  templates("<table><!--liststats--></table>\r\nend", &row);
  std::vector<Record> users = {user("SYSOP")};
  std::string expected = kHeader + "<table>";
  // A row takes at least 111 bytes with its line end, so 2000 of them make a page of more than
  // 220,000 bytes, spread over many blocks when the blocks are small.
  for (int i = 0; i < 2000; ++i) {
    users.push_back(user("u" + std::to_string(i)));
    expected += "<tr><td>U" + std::to_string(i) + "</td><td>" + std::string(80, '.') + "</td></tr>\r\n";
  }
  expected += "</table>\r\nend\r\n";
  for (const RowSharing& sharing : kSharings) {
    SCOPED_TRACE(sharingName(sharing));
    ctx.rowSharing = sharing;
    // Put back before each run, so that each sharing has to replace an older page and not the
    // correct one left by the run before.
    memory.addFile("/dos/c/RG/WWW/P.htm", "an older page");
    EXPECT_EQ(expand(kUsersPage, 512, users), expected);
    // A temporary file left behind would make a fifth.
    EXPECT_EQ(memory.filePaths().size(), 4u);  // templates, data file, page
  }
}

TEST_F(TemplateExpansionTest, RecordsGoneMidListEndTheList) {
  // The file's size counts 600 users when the list begins; the last 100
  // are gone by the time they are read.
  const std::string row = "<!--username-->";
  templates("<!--liststats-->", &row);
  std::string data;
  // Only 500 records are stored; u0 is record 0 and is not listed.
  for (int i = 0; i < 500; ++i) data += user("u" + std::to_string(i)).bytes();
  memory.addFile("/dos/c/RG/DATA/X.DAT", data);
  for (const RowSharing& sharing : kSharings) {
    SCOPED_TRACE(sharingName(sharing));
    ctx.rowSharing = sharing;
    memory.addFile("/dos/c/RG/WWW/P.htm", "an older page");
    auto file = memory.openRead("C:\\RG\\DATA\\X.DAT");
    // Built here and not by expand(), whose data file reports its true size. The real file is held
    // in a variable of its own because the wrapper only refers to it.
    ClaimingFile claiming(*file, 600 * 512);
    RecordStream stream(claiming, 512, "C:\\RG\\DATA\\X.DAT");
    expandTemplate(ctx.input(), kUsersPage, "P", stream);
    std::string rows;
    for (int i = 1; i < 500; ++i) rows += "U" + std::to_string(i) + "\r\n";
    // The list stops after the last record that could be read, and the page is still completed and
    // replaces the older one: U1 to U499, with no empty rows for the 100 that are gone.
    EXPECT_EQ(memory.contents("/dos/c/RG/WWW/P.htm"), kHeader + rows + "\r\n");
    EXPECT_EQ(memory.filePaths().size(), 4u);  // no temporary file
  }
}

}  // namespace
}  // namespace webtally
