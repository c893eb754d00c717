// End-to-end tests of the two families of Renegade record layouts: Y2K's and
// that of Renegade 1.19 to 1.40. Each test lays out a small BBS in a
// temporary directory, byte by byte at offsets written out below, runs the
// built program there and checks its console text, its exit status and the
// exact bytes of its pages. The layout is chosen from the size of
// RENEGADE.DAT, or forced by WEBTALLY_LAYOUT; Y2K systems may keep their
// BBS list in the linked list of BBSLIST.BBS.

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <functional>
#include <future>
#include <limits>
#include <map>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "binary_runner.h"
#include "page_expectations.h"
#include "support/record_builder.h"
#include "support/renegade_files.h"

namespace fs = std::filesystem;

namespace {

using namespace webtally::testing_pages;

using namespace webtally::renegade_files;

using Record = webtally::TestRecord;

// --- Times and texts -------------------------------------------------------

// Renegade 1.19's birth dates that mean "ask the user" (1902-01-01
// 00:00:01) and "none" (1901-12-31 00:00:01).
constexpr std::int32_t kBirthDateAsk = -2145916799;
// Exactly one day before kBirthDateAsk. Both fit in a signed 32-bit field, whose lowest value is
// -2147483648, and the tests also try the neighbouring seconds, which must show as ordinary dates.
constexpr std::int32_t kBirthDateNone = -2146003199;

// A BBS list without any board: its progress text, then what it says.
const std::string kNoBbsList = "generating bbslist... no other boards yet.\n";

// --- The BBS under test ----------------------------------------------------

// A BBS in a temporary directory: the settings file, every other file by its
// path from the root (RENEGADE.DAT among them), and the directories made
// even when empty. The program runs in the root.
class Tree {
 public:
  Settings settings;
  // Keys use forward slashes and the exact case the file gets on disk. Tests fill this with
  // writeBoard, then replace or erase single entries to describe the case at hand.
  std::map<std::string, std::string> files;
  // WWW is made for every run, so a page missing from it means that the program wrote none, not
  // that it had nowhere to write.
  std::vector<std::string> directories = {"WWW"};

  const fs::path& root() const { return dir_.path(); }

  // Writes the BBS and runs the program on it. Runs see TZ=UTC0 and none of
  // the colour, drive and layout variables unless `env` or `unset` say
  // otherwise.
  RunResult run(const std::vector<std::string>& args, std::map<std::string, std::string> env = {},
                std::vector<std::string> unset = {}) const {
    // The two parameters are taken by value because prepare() adds the defaults to them. The
    // program then starts with the root as its working directory, which is what makes the relative
    // paths in the settings work.
    prepare(env, unset);
    return runBinary(WEBTALLY_BINARY, args, root().string(), env, unset);
  }

  // The same, for a run that might never end: ten seconds of processor
  // time and pages of some megabytes at most, then the program is killed (the file bound holds where the system has
  // one).
  RunResult runBounded(const std::vector<std::string>& args) const {
    // Takes no variables from the caller and runs with the defaults alone. It is meant for lists
    // with loops: a program that followed one for ever would be stopped, and the test would fail
    // instead of hanging.
    std::map<std::string, std::string> env;
    std::vector<std::string> unset;
    prepare(env, unset);
    return runBinaryWith(WEBTALLY_BINARY, args, root().string(), env, unset, StandardOutput::captured,
                         RunLimits{.cpuSeconds = 10, .fileKiB = 10000});
  }

  // Looks in WWW, not in settings.outputPath, so a test that changes that setting cannot read its
  // pages through this.
  std::string page(const std::string& name) const { return readFile(root() / "WWW" / name); }

  // The user's state directory the runs of this tree see, and the kept
  // callers' file in it: the one file "callers-*.dat" there.
  fs::path stateHome() const { return root() / "state"; }
  fs::path keptFile() const {
    if (fs::is_directory(stateHome() / "webtally")) {
      for (const auto& entry : fs::directory_iterator(stateHome() / "webtally")) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("callers-", 0) == 0 && name.size() > 12 && name.substr(name.size() - 4) == ".dat") {
          return entry.path();
        }
      }
    }
    return stateHome() / "webtally" / "none-yet";
  }

  // The names are sorted because a directory is read in no particular order. Tests compare the
  // result with kPageNames as a sequence, so that array has to be in sorted order too. A missing
  // WWW gives an empty list, the same as an empty one.
  std::vector<std::string> outputEntries() const {
    std::vector<std::string> names;
    if (!fs::is_directory(root() / "WWW")) return names;
    for (const auto& entry : fs::directory_iterator(root() / "WWW")) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  void prepare(std::map<std::string, std::string>& env, std::vector<std::string>& unset) const {
    for (const std::string& d : directories) fs::create_directories(root() / d);
    writeFile(root() / "webtally.cfg", bytesOf(settings));
    for (const auto& [path, bytes] : files) writeFile(root() / path, bytes);
    if (std::find(unset.begin(), unset.end(), "TZ") == unset.end()) env.emplace("TZ", "UTC0");
    for (const char* name : {"XDG_STATE_HOME", "LOCALAPPDATA"}) {
      if (std::find(unset.begin(), unset.end(), name) == unset.end()) env.emplace(name, stateHome().string());
    }
    for (const char* name : {"CLICOLOR_FORCE", "NO_COLOR", "WEBTALLY_DRIVE_C", "WEBTALLY_LAYOUT"}) {
      if (env.count(name) == 0) unset.push_back(name);
    }
  }

  TempDir dir_;
};

// Which file holds the BBS list, and in which records.
enum class BbsList { dat603, dat595, dat706, listBbs };

std::string bbsListFile(BbsList form, const std::vector<Bbs>& boards) {
  if (form == BbsList::listBbs) {
    std::string file;
    for (std::size_t i = 0; i < boards.size(); ++i) {
      file += listRecord(boards[i], i + 1 < boards.size() ? static_cast<std::int32_t>(i + 1) : -1);
    }
    return file;
  }
  const BbsAt& at = form == BbsList::dat603 ? kBbs603 : form == BbsList::dat595 ? kBbs595 : kBbs706;
  std::string file;
  for (const Bbs& b : boards) file += bytesOf(at, b);
  return file;
}

// The board written in `layout`: RENEGADE.DAT of the layout's own size, all
// data files under BBS\DATA\, and the templates of the five pages.
void writeBoard(Tree& tree, Layout layout, const SmallBoard& b, BbsList list) {
  Record system(systemAt(layout).size);
  put(system, layout, b.system);
  tree.files["BBS/RENEGADE.DAT"] = system.bytes();
  tree.files["BBS/DATA/USERS.DAT"] = fileOf(b.users, layout);
  tree.files[list == BbsList::listBbs ? "BBS/DATA/BBSLIST.BBS" : "BBS/DATA/BBSLIST.DAT"] = bbsListFile(list, b.boards);
  tree.files["BBS/DATA/LASTON.DAT"] = fileOf(b.calls, layout);
  tree.files["BBS/DATA/MULTNODE.DAT"] = fileOf(b.nodes, layout);
  tree.files["BBS/DATA/HISTORY.DAT"] = fileOf(b.days, layout);

  for (const auto& [path, bytes] : smallBoardTemplates()) tree.files[path] = bytes;
}

// Bytes of `file` from `at` on replaced by `bytes`: what another layout
// would find there.
void overwrite(std::string& file, std::size_t at, const std::string& bytes) {
  // The offset counts from the start of the file, so for a record other than the first the caller
  // adds the record number times its size.
  file = Record::from(file).raw(at, bytes).bytes();
}

// The BBS list page's console line when it was made from BBSLIST.BBS: one
// line that names the file and ends in "done.", or for a list without
// records in "no other boards yet.".
void expectListBbsLine(const RunResult& r, bool empty = false) {
  ASSERT_EQ(r.out.substr(0, kBanner.size()), kBanner);
  const std::string rest = r.out.substr(kBanner.size());
  const std::string end = empty ? "no other boards yet\\." : "done\\.";
  EXPECT_TRUE(std::regex_match(rest, std::regex("generating bbslist[^\n]*" + end + "\n \n"))) << rest;
  std::string lower = rest;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  EXPECT_NE(lower.find("bbslist.bbs"), std::string::npos) << rest;
}

// --- A 1.19 system ---------------------------------------------------------

// A 1.19 BBS holding what a Y2K reading would take for other values: the
// Y2K offsets of RENEGADE.DAT name another board and another node
// directory, and several records carry Y2K's flag bits where 1.19 keeps
// other fields.
class V119Bbs {
 public:
  V119Bbs() {
    SmallBoard b;
    // A 562-byte record 6 whose birth date is 1.19's "none".
    b.users.push_back({.name = "NO BIRTHDAY", .birthDate = kBirthDateNone, .sex = 'M'});
    // A description reaching past byte 98, where a blank (0x20) stands.
    b.nodes[0].description = "Writing an e-mail to all users";
    // A caller still online: 1.19 leaves the logoff time 0 until logoff.
    b.calls.push_back({.node = 4, .name = "ONLINE NOW", .location = "Lair", .number = 1003, .logon = kBillennium + 60});
    writeBoard(tree, Layout::v119, b, BbsList::dat706);
    tree.settings.lastCallersLength = 4;

    std::string& system = tree.files["BBS/RENEGADE.DAT"];
    Record y2kView = Record::from(system);
    put(y2kView, Layout::y2k,
        {.dataPath = "BBS\\NODES\\",
         .bbsName = "Y2K Offsets",
         .bbsPhone = "555-9999",
         .sysopName = "Wrong",
         .totalCalls = 1,
         .totalUsersBits = 2,
         .daysOnlineBits = 3,
         .totalTime = 4,
         .totalPosts = 5,
         .totalDownloads = 6,
         .totalUploads = 7});
    system = y2kView.s32(kV119HistoryCalls, 4242).bytes();
    tree.files["BBS/NODES/MULTNODE.DAT"] = bytesOf(Layout::y2k, Node{.user = 1, .name = "WRONG DIRECTORY"});

    // Y2K's deleted bit and the byte after 1.19's flags on a listed user,
    // Y2K's "M" on a woman.
    std::string& users = tree.files["BBS/DATA/USERS.DAT"];
    overwrite(users, 1 * kV119User.size + kY2kUser.userFlags, "\x02");
    overwrite(users, 1 * kV119User.size + kV119User.userFlags + 1, "\x02");
    overwrite(users, 3 * kV119User.size + kY2kUser.sex, "M");
    users += std::string(100, 'J');  // a partial record is never read

    // The number of nodes and the telnet port, where a 595-byte record has
    // the BBS name.
    std::string& boards = tree.files["BBS/DATA/BBSLIST.DAT"];
    boards = Record::from(boards).s32(kBbs706MaxNodes, 4).u16(kBbs706Port, 23).bytes();

    // The minutes online, just before the first counter.
    std::string& history = tree.files["BBS/DATA/HISTORY.DAT"];
    for (std::size_t i = 0; i < 3; ++i) {
      history = Record::from(history).s32(i * kV119DaySize + kV119DayActive, 555).bytes();
    }
  }

  Tree tree;
};

std::map<std::string, std::string> v119Pages(const Date& today) {
  return smallBoardPages(today,
                         {.moreUserRows = "<tr><td>No Birthday</td><td></td><td></td>\r\n"
                                          "<td> ()</td><td>01-01-1970</td><td>M Male</td></tr>\r\n",
                          .moreCallerRows = "<tr><td>4</td><td>Online Now</td><td>Lair</td><td>1003</td><td>0</td>"
                                            "<td>09-09-2001 @ 1:47am</td><td>online</td><td></td></tr>\r\n",
                          .firstNodeDescription = "Writing an e-mail to all users"});
}

TEST(V119, AllBuildsTheFivePagesByteForByte) {
  const V119Bbs bbs;
  const Date before = utcToday();
  const RunResult r = bbs.tree.run({"all"});
  const Date after = utcToday();

  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, kBanner + kAllDone + " \n");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(bbs.tree.outputEntries(), std::vector<std::string>(std::begin(kPageNames), std::end(kPageNames)));
  // A run that passes midnight may show either date.
  const auto expectedBefore = v119Pages(before);
  const auto expectedAfter = v119Pages(after);
  for (const char* name : kPageNames) {
    SCOPED_TRACE(name);
    const std::string page = bbs.tree.page(name);
    if (page != expectedAfter.at(name)) {
      EXPECT_EQ(page, expectedBefore.at(name));
    }
  }
}

TEST(V119, UserRecords) {
  struct Case {
    const char* name;
    Layout layout;
    User user;
    std::function<void(std::string&)> change;  // of the one record's bytes
    std::string row;                           // "" when the user is not listed
  };
  const auto none = [](std::string&) {};
  const Date today = utcToday();
  const std::string bornIn1970 = "01-01-1970 " + ageOn(1, 1, 1970, today);
  const std::string bornIn1902 = "01-01-1902 " + ageOn(1, 1, 1902, today);
  const std::string bornIn1901 = "12-31-1901 " + ageOn(12, 31, 1901, today);
  const std::vector<Case> cases = {
      {"deleted", Layout::v119, {.name = "ANN", .flags = 0x02}, none, ""},
      {"deleted and locked out", Layout::v119, {.name = "ANN", .flags = 0x03}, none, ""},
      {"every flag but deleted", Layout::v119, {.name = "ANN", .flags = 0xFD}, none, "Ann " + bornIn1970 + " M\r\n"},
      {"the deleted bit in the byte after the flags",
       Layout::v119,
       {.name = "ANN"},
       [](std::string& r) { r[kV119User.userFlags + 1] = 0x02; },
       "Ann " + bornIn1970 + " M\r\n"},
      {"the deleted bit at Y2K's flag byte",
       Layout::v119,
       {.name = "ANN"},
       [](std::string& r) { r[kY2kUser.userFlags] = 0x02; },
       "Ann " + bornIn1970 + " M\r\n"},
      {"sex at byte 400, Y2K's byte 394 says M",
       Layout::v119,
       {.name = "ANN", .sex = 'F'},
       [](std::string& r) { r[kY2kUser.sex] = 'M'; },
       "Ann " + bornIn1970 + " F\r\n"},
      {"birth date that asks", Layout::v119, {.name = "ANN", .birthDate = kBirthDateAsk}, none, "Ann   M\r\n"},
      {"no birth date", Layout::v119, {.name = "ANN", .birthDate = kBirthDateNone}, none, "Ann   M\r\n"},
      {"a second after the date that asks",
       Layout::v119,
       {.name = "ANN", .birthDate = kBirthDateAsk + 1},
       none,
       "Ann " + bornIn1902 + " M\r\n"},
      {"a second before no birth date",
       Layout::v119,
       {.name = "ANN", .birthDate = kBirthDateNone - 1},
       none,
       "Ann " + bornIn1901 + " M\r\n"},
      {"Y2K shows the date that asks as a date",
       Layout::y2k,
       {.name = "ANN", .birthDate = kBirthDateAsk},
       none,
       "Ann " + bornIn1902 + " M\r\n"},
      {"birth date 1, as the sysop's record of a new 1.25 board holds",
       Layout::v119,
       {.name = "ANN", .birthDate = 1},
       none,
       "Ann   M\r\n"},
      {"Y2K shows a birth date of 1 as a date",
       Layout::y2k,
       {.name = "ANN", .birthDate = 1},
       none,
       "Ann " + bornIn1970 + " M\r\n"},
      {"Y2K shows no birth date as a date",
       Layout::y2k,
       {.name = "ANN", .birthDate = kBirthDateNone},
       none,
       "Ann " + bornIn1901 + " M\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(nameOf(c.layout)) + ": " + c.name);
    Tree tree;
    writeBoard(tree, c.layout, SmallBoard{}, BbsList::dat595);
    std::string record = bytesOf(c.layout, c.user);
    c.change(record);
    // Record 0 is never listed; the user after the one under test shows
    // where its record ends.
    tree.files["BBS/DATA/USERS.DAT"] = bytesOf(c.layout, User{.name = "ZERO"}) + record +
                                       bytesOf(c.layout, User{.name = "NEXT", .birthDate = kJuly4th1970});
    tree.files["TPL/USR.hta"] = "<!--liststats-->";
    tree.files["TPL/USR.htt"] = "<!--username--> <!--birthdate--> <!--age--> <!--sex-->";
    const RunResult r = tree.run({"users"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, kBanner + kUsersDone + " \n");
    const std::string next = "Next 07-04-1970 " + ageOn(7, 4, 1970, today) + " M\r\n";
    if (!(utcToday() == today)) GTEST_SKIP() << "the day changed during the test";
    EXPECT_EQ(tree.page("USR.htm"), kHeader + c.row + next + "\r\n");
  }
}

TEST(V119, LogoffTimeOfACallerStillOnline) {
  struct Case {
    Layout layout;
    std::int32_t logon;
    std::int32_t logoff;
    std::string row;
  };
  const std::vector<Case> cases = {
      {Layout::v119, kBillennium, 0, "09-09-2001 @ 1:46am - online"},
      {Layout::v119, 0, 0, "01-01-1970 @ 12:00am - online"},
      {Layout::v119, kBillennium, 1, "09-09-2001 @ 1:46am - 01-01-1970 @ 12:00am"},
      {Layout::v119, kBillennium, kBillennium, "09-09-2001 @ 1:46am - 09-09-2001 @ 1:46am"},
      {Layout::y2k, kBillennium, 0, "09-09-2001 @ 1:46am - 01-01-1970 @ 12:00am"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(nameOf(c.layout)) + ", logon " + std::to_string(c.logon) + ", logoff " +
                 std::to_string(c.logoff));
    Tree tree;
    writeBoard(tree, c.layout, SmallBoard{}, BbsList::dat595);
    tree.files["BBS/DATA/LASTON.DAT"] = bytesOf(Call{.name = "ACE", .logon = c.logon, .logoff = c.logoff});
    tree.files["TPL/LAST.hta"] = "<!--liststats-->";
    tree.files["TPL/LAST.htt"] = "<!--logontime--> - <!--logofftime-->";
    const RunResult r = tree.run({"lastcall"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(tree.page("LAST.htm"), kHeader + c.row + "\r\n\r\n");
  }
}

TEST(V119, NodeRecords) {
  struct Case {
    const char* name;
    Node node;
    std::function<void(std::string&)> change;  // of the one record's bytes
    std::string row;                           // "" when the node is not listed
  };
  const auto none = [](std::string&) {};
  const std::string fifty(50, 'd');
  const std::vector<Case> cases = {
      {"invisible", {.user = 1, .name = "ANN", .flags = 0x20}, none, ""},
      {"every flag but invisible", {.user = 1, .name = "ANN", .flags = 0xDF}, none, "1:Ann:\r\n"},
      {"invisible at Y2K's flag byte only",
       {.user = 1, .name = "ANN"},
       [](std::string& r) { r[kY2kNode.nodeFlags] = 0x20; },
       "1:Ann:\r\n"},
      {"the activity text fills its 50 characters",
       {.user = 1, .name = "ANN", .description = fifty},
       none,
       "1:Ann:" + fifty + "\r\n"},
      {"an invisible empty node", {.user = 0, .name = "OLD", .flags = 0x20}, none, ""},
      {"an empty node", {.user = 0, .name = "OLD", .description = "stale"}, none, "1:- Empty -:\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Tree tree;
    writeBoard(tree, Layout::v119, SmallBoard{}, BbsList::dat595);
    std::string record = bytesOf(Layout::v119, c.node);
    c.change(record);
    tree.files["BBS/DATA/MULTNODE.DAT"] =
        record + bytesOf(Layout::v119, Node{.user = 2, .name = "NEXT", .description = "Main menu"});
    tree.files["TPL/NODE.hta"] = "<!--liststats-->";
    tree.files["TPL/NODE.htt"] = "<!--nodenum-->:<!--username-->:<!--userdesc-->";
    const RunResult r = tree.run({"nodelist"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, kBanner + kNodeListDone + " \n");
    EXPECT_EQ(tree.page("NODE.htm"), kHeader + c.row + "2:Next:Main menu\r\n\r\n");
  }
}

TEST(V119, HistoryDateIsTheStampsDateInEveryZone) {
  struct Case {
    std::int32_t stamp;
    const char* tz;  // nullptr: TZ unset
    std::string date;
  };
  const std::vector<Case> cases = {
      {kJune13th2026, nullptr, "06-13-2026"},
      {kJune13th2026, "EST05", "06-13-2026"},
      {kJune13th2026, "BST11", "06-13-2026"},
      {kJune14th2026 - 2, "EST-10", "06-13-2026"},  // 23:59:59
      {kLeapDay2000 + 1, "CET-01", "02-29-2000"},
      {0, nullptr, "01-01-1970"},
      {-1, nullptr, "12-31-1969"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.stamp) + (c.tz ? std::string(" in ") + c.tz : " with TZ unset"));
    Tree tree;
    writeBoard(tree, Layout::v119, SmallBoard{}, BbsList::dat595);
    tree.files["BBS/DATA/HISTORY.DAT"] =
        bytesOf(Layout::v119, Day{.stamp = c.stamp, .counts = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}});
    tree.files["TPL/HIST.hta"] = "<!--liststats-->";
    tree.files["TPL/HIST.htt"] = "<!--bbsdate-->:<!--callers-->:<!--downloadsk-->";
    const RunResult r = c.tz ? tree.run({"history"}, {{"TZ", c.tz}}) : tree.run({"history"}, {}, {"TZ"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(tree.page("HIST.htm"), kHeader + c.date + ":1:10\r\n\r\n");
  }
}

TEST(V119, BbsListRecordSizeFollowsTheFileSize) {
  // One 706-byte record that reads "seven06" as a 706-byte record and
  // "five95" as a 595-byte one.
  const std::string both =
      Record(kBbs706.size).text(kBbs706.bbsName, "seven06").text(kBbs595.bbsSoftware, "five95").bytes();
  struct Case {
    const char* name;
    std::string file;
    std::string rows;
  };
  std::string first595 = bytesOf(kBbs595, Bbs{.name = "first"});
  std::string rows595x706 = "first/\r\n";
  for (int i = 1; i < 706; ++i) rows595x706 += "/\r\n";
  const std::vector<Case> cases = {
      {"one 706-byte record", both, "seven06/\r\n"},
      {"two 706-byte records", both + both, "seven06/\r\nseven06/\r\n"},
      {"706 bytes and one more", both + "x", "/five95\r\n"},
      {"two 595-byte records",
       bytesOf(kBbs595, Bbs{.name = "one", .software = "sw1"}) + bytesOf(kBbs595, Bbs{.name = "two"}),
       "one/sw1\r\ntwo/\r\n"},
      {"a size both divide", first595 + std::string(705 * kBbs595.size, '\0'), rows595x706},
      {"an empty file", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Tree tree;
    writeBoard(tree, Layout::v119, SmallBoard{}, BbsList::dat595);
    tree.files["BBS/DATA/BBSLIST.DAT"] = c.file;
    tree.files["TPL/BBSL.hta"] = "<!--liststats-->";
    tree.files["TPL/BBSL.htt"] = "<!--bbsname-->/<!--bbssoftware-->";
    const RunResult r = tree.run({"bbslist"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out,
              kBanner + (c.rows.empty() ? "generating bbslist... no other boards yet.\n" : kBbsListDone) + " \n");
    EXPECT_EQ(tree.page("BBSL.htm"), kHeader + c.rows + "\r\n");
  }
}

TEST(V119, DataFilesAreLookedForUnderTheDataDirectoryOnly) {
  struct Case {
    const char* name;
    std::function<void(Tree&)> change;
    std::vector<std::string> args;
    std::string line;  // on standard output
    std::string page;
  };
  const std::vector<Case> cases = {
      {"the node file only under Y2K's node directory",
       [](Tree& t) {
         std::string& system = t.files["BBS/RENEGADE.DAT"];
         system = Record::from(system).text(kY2kNodeDataPath, "BBS\\NODES\\").bytes();
         t.files["BBS/NODES/MULTNODE.DAT"] = t.files["BBS/DATA/MULTNODE.DAT"];
         t.files.erase("BBS/DATA/MULTNODE.DAT");
       },
       {"nodelist"},
       "generating node listing... no nodes yet.\n",
       "NODE.htm"},
      {"BBSLIST.BBS is not read",
       [](Tree& t) {
         t.files.erase("BBS/DATA/BBSLIST.DAT");
         t.files["BBS/DATA/BBSLIST.BBS"] = listRecord({.name = "Linked"}, -1);
       },
       {"bbslist"},
       "generating bbslist... no other boards yet.\n",
       "BBSL.htm"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Tree tree;
    writeBoard(tree, Layout::v119, SmallBoard{}, BbsList::dat595);
    c.change(tree);
    const Date today = utcToday();
    const RunResult r = tree.run(c.args);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, kBanner + c.line + " \n");
    EXPECT_EQ(r.err, "");
    const std::string title = c.page == "NODE.htm" ? "Nodes" : "Boards";
    if (!(utcToday() == today)) GTEST_SKIP() << "the day changed during the test";
    EXPECT_EQ(tree.page(c.page), pageTop(title, today) + kPageBottom);
  }
}

// --- Y2K's BBSLIST.BBS -----------------------------------------------------

TEST(Y2kBbsListBbs, FieldsOfARecord) {
  Tree tree;
  writeBoard(tree, Layout::y2k, SmallBoard{}, BbsList::listBbs);
  tree.files["BBS/DATA/BBSLIST.BBS"] = listRecord({.name = "Rusty MODEM",
                                                   .sysop = "al",
                                                   .phone = "555-0199",
                                                   .software = "Renegade",
                                                   .description = "Oldest & best"},
                                                  -1);
  const RunResult r = tree.run({"bbslist"});
  EXPECT_EQ(r.status, 0);
  expectListBbsLine(r);
  const std::string rows =
      "<li>Rusty MODEM / al /  /  / 555-0199 / Renegade / Oldest &amp; best /  <!--lastupdate--> "
      "<!--username--></li>\r\n";
  const Date today = utcToday();
  const std::string page = tree.page("BBSL.htm");
  if (page != pageTop("Boards", today) + rows + kPageBottom) {
    EXPECT_EQ(page, pageTop("Boards", utcToday()) + rows + kPageBottom);
  }
}

TEST(Y2kBbsListBbs, ListIsFollowedFromTheFirstRecordAndEndsWhenBroken) {
  struct Entry {
    const char* name;
    std::int32_t next;
  };
  struct Case {
    const char* name;
    std::vector<Entry> records;  // in file order
    std::string tail;            // bytes after the whole records
    std::string listed;
  };
  constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  const std::vector<Case> cases = {
      {"list order is not file order", {{"A", 2}, {"D", -1}, {"B", 3}, {"C", 1}}, "", "A B C D"},
      {"a record off the list is not shown", {{"A", 2}, {"X", -1}, {"B", -1}}, "", "A B"},
      {"a loop back to the first record", {{"A", 2}, {"C", 0}, {"B", 1}}, "", "A B C"},
      {"a loop back to a later record", {{"A", 1}, {"B", 2}, {"C", 1}}, "", "A B C"},
      {"a record naming itself", {{"A", 1}, {"B", 1}}, "", "A B"},
      {"next just past the last record", {{"A", 2}, {"C", -1}, {"B", 3}}, "", "A B"},
      {"next far past the last record", {{"A", 2}, {"C", -1}, {"B", 1000}}, "", "A B"},
      {"the highest next", {{"A", kMax}, {"B", -1}}, "", "A"},
      {"next below -1", {{"A", -2}, {"B", -1}}, "", "A"},
      {"the lowest next", {{"A", kMin}, {"B", -1}}, "", "A"},
      {"next names a partial record at the end", {{"A", 1}}, std::string(100, 'J'), "A"},
      {"a partial record alone", {}, std::string(100, 'J'), ""},
      {"an empty file", {}, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Tree tree;
    writeBoard(tree, Layout::y2k, SmallBoard{}, BbsList::listBbs);
    std::string file;
    for (const Entry& e : c.records) file += listRecord({.name = e.name}, e.next);
    tree.files["BBS/DATA/BBSLIST.BBS"] = file + c.tail;
    tree.files["TPL/BBSL.hta"] = "[<!--liststats-->]";
    tree.files["TPL/BBSL.htt"] = "<!--bbsname-->";
    const RunResult r = tree.runBounded({"bbslist"});
    EXPECT_EQ(r.status, 0);
    expectListBbsLine(r, c.records.empty());
    std::string rows;
    for (char name : c.listed) {
      if (name != ' ') rows += std::string(1, name) + "\r\n";
    }
    EXPECT_EQ(tree.page("BBSL.htm"), kHeader + "[" + rows + "]\r\n");
  }
}

TEST(Y2kBbsListBbs, ReadOnlyWhenBbsListDatIsMissing) {
  struct Case {
    const char* name;
    std::map<std::string, std::string> lists;  // under BBS/DATA/
    bool fromListBbs;
    std::string listed;  // "" for a page with an empty list
  };
  const std::string dat = bytesOf(kBbs603, Bbs{.name = "From DAT"});
  const std::string bbs = listRecord({.name = "From BBS"}, -1);
  const std::vector<Case> cases = {
      {"BBSLIST.BBS alone", {{"BBSLIST.BBS", bbs}}, true, "From BBS"},
      {"in lower case", {{"bbslist.bbs", bbs}}, true, "From BBS"},
      {"BBSLIST.DAT comes first", {{"BBSLIST.DAT", dat}, {"BBSLIST.BBS", bbs}}, false, "From DAT"},
      {"neither", {}, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Tree tree;
    writeBoard(tree, Layout::y2k, SmallBoard{}, BbsList::dat603);
    tree.files.erase("BBS/DATA/BBSLIST.DAT");
    for (const auto& [name, bytes] : c.lists) tree.files["BBS/DATA/" + name] = bytes;
    tree.files["TPL/BBSL.hta"] = "<!--liststats-->";
    tree.files["TPL/BBSL.htt"] = "<!--bbsname-->";
    const RunResult r = tree.run({"bbslist"});
    EXPECT_EQ(r.status, 0);
    if (c.fromListBbs) {
      expectListBbsLine(r);
    } else {
      EXPECT_EQ(r.out, kBanner + (c.listed.empty() ? kNoBbsList : kBbsListDone) + " \n");
      EXPECT_EQ(r.err, "");
    }
    EXPECT_EQ(tree.page("BBSL.htm"), kHeader + c.listed + (c.listed.empty() ? "" : "\r\n") + "\r\n");
  }
}

// --- Both layouts ----------------------------------------------------------

TEST(Layouts, SameValuesGiveTheSamePages) {
  struct Case {
    const char* name;
    BbsList y2kList;
    BbsList v119List;
  };
  const std::vector<Case> cases = {
      {"BBS lists of 603 and 595 bytes", BbsList::dat603, BbsList::dat595},
      {"BBS lists of 603 and 706 bytes", BbsList::dat603, BbsList::dat706},
      {"BBSLIST.BBS and a BBS list of 706 bytes", BbsList::listBbs, BbsList::dat706},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SmallBoard board;
    if (c.y2kList == BbsList::listBbs) {
      // Fields BBSLIST.BBS does not have.
      board.boards[0].telnet.clear();
      board.boards[0].website.clear();
      board.boards[0].description2.clear();
    }
    Tree y2k;
    writeBoard(y2k, Layout::y2k, board, c.y2kList);
    Tree v119;
    writeBoard(v119, Layout::v119, board, c.v119List);
    const Date today = utcToday();
    const RunResult fromY2k = y2k.run({"all"});
    const RunResult fromV119 = v119.run({"all"});
    if (!(utcToday() == today)) GTEST_SKIP() << "the day changed between the runs";
    EXPECT_EQ(fromY2k.status, 0);
    EXPECT_EQ(fromV119.status, 0);
    EXPECT_EQ(fromV119.out, kBanner + kAllDone + " \n");
    if (c.y2kList != BbsList::listBbs) {
      EXPECT_EQ(fromY2k.out, fromV119.out);
    }
    ASSERT_EQ(y2k.outputEntries(), std::vector<std::string>(std::begin(kPageNames), std::end(kPageNames)));
    ASSERT_EQ(v119.outputEntries(), y2k.outputEntries());
    for (const char* name : kPageNames) {
      SCOPED_TRACE(name);
      EXPECT_EQ(v119.page(name), y2k.page(name));
    }
  }
}

// A RENEGADE.DAT of `size` bytes that holds one system at Y2K's offsets and
// another at 1.19's, each with its own data directory, in which USERS.DAT
// has records of its own layout. The users page shows which was read.
struct TwoSystems {
  explicit TwoSystems(std::size_t size) {
    Record system(size);
    put(system, Layout::y2k,
        {.dataPath = "BBS\\OLD\\",
         .bbsName = "Y2K SmallBoard",
         .bbsPhone = "555-0100",
         .sysopName = "Old Sysop",
         .totalCalls = 1111,
         .totalUsersBits = 11,
         .nodeDataPath = "BBS\\OLD\\",
         .daysOnlineBits = 66,
         .totalTime = 2222,
         .totalPosts = 3333,
         .totalDownloads = 4444,
         .totalUploads = 5555});
    put(system, Layout::v119,
        {.dataPath = "BBS\\NEW\\",
         .bbsName = "Release SmallBoard",
         .bbsPhone = "555-0119",
         .sysopName = "New Sysop",
         .totalCalls = 7001,
         .totalUsersBits = 12,
         .daysOnlineBits = 77,
         .totalTime = 7002,
         .totalPosts = 7003,
         .totalDownloads = 7004,
         .totalUploads = 7005});
    tree.files["BBS/RENEGADE.DAT"] = system.bytes();
    tree.files["BBS/OLD/USERS.DAT"] = bytesOf(Layout::y2k, User{.name = "ZERO"}) +
                                      bytesOf(Layout::y2k, User{.name = "OLD USER", .lastOnTime = kLeapDay2000});
    tree.files["BBS/NEW/USERS.DAT"] = bytesOf(Layout::v119, User{.name = "ZERO"}) +
                                      bytesOf(Layout::v119, User{.name = "NEW USER", .lastOnTime = kBillennium});
    tree.files["TPL/USR.hta"] =
        "<!--bbsname-->/<!--bbsphone-->/<!--sysopname-->/<!--totalcalls-->/<!--totalusers-->/<!--totaltime-->/"
        "<!--totalposts-->/<!--totaldl-->/<!--totalul-->/<!--daysonline-->\r\n<!--liststats-->";
    tree.files["TPL/USR.htt"] = "<!--username--> <!--laston-->";
  }

  Tree tree;
};

const std::string kY2kRead =
    kHeader + "Y2K SmallBoard/555-0100/Old Sysop/1111/11/2222/3333/4444/5555/66\r\n" + "Old User 02-29-2000\r\n\r\n";
const std::string kV119Read = kHeader + "Release SmallBoard/555-0119/New Sysop/7001/12/7002/7003/7004/7005/77\r\n" +
                              "New User 09-09-2001\r\n\r\n";

// Four exact sizes select 1.19: 11392, 11422, 11471 and 11473. A size between them, such as 11472,
// or a larger one counts as Y2K, so the choice is not made by a lower limit.
TEST(Layouts, ChosenBySizeOfRenegadeDat) {
  struct Case {
    std::size_t size;
    Layout layout;
  };
  const std::vector<Case> cases = {
      {9473, Layout::y2k},   {9474, Layout::y2k},  {11391, Layout::y2k},  {11392, Layout::v119}, {11422, Layout::v119},
      {11471, Layout::v119}, {11472, Layout::y2k}, {11473, Layout::v119}, {11474, Layout::y2k},  {20000, Layout::y2k},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.size) + " bytes");
    const TwoSystems bbs(c.size);
    const RunResult r = bbs.tree.run({"users"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, kBanner + kUsersDone + " \n");
    EXPECT_EQ(bbs.tree.page("USR.htm"), c.layout == Layout::y2k ? kY2kRead : kV119Read) << nameOf(c.layout);
  }
}

TEST(Layouts, ForcedByTheEnvironment) {
  enum class Outcome { y2k, v119, readPastTheEnd };
  struct Case {
    std::size_t size;
    const char* value;
    Outcome outcome;
  };
  const std::vector<Case> cases = {
      {11392, "y2k", Outcome::y2k},
      {11473, "y2k", Outcome::y2k},
      {9473, "y2k", Outcome::y2k},
      {9473, "1.19", Outcome::readPastTheEnd},
      {11391, "1.19", Outcome::readPastTheEnd},
      {11392, "1.19", Outcome::v119},
      {20000, "1.19", Outcome::v119},
      {11392, "", Outcome::v119},
      {9473, "", Outcome::y2k},
  };
  // The hint names the variable that asked for the longer record.
  const std::regex report(
      "Runtime error 100 at [^\n]+\\.\n  [^\n]+RENEGADE.DAT is [0-9]+ bytes, too short for a system record "
      "\\(11392\\) of the version WEBTALLY_LAYOUT names: unset it, or copy the board's own RENEGADE.DAT there\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.size) + " bytes, WEBTALLY_LAYOUT=\"" + c.value + "\"");
    const TwoSystems bbs(c.size);
    const RunResult r = bbs.tree.run({"users"}, {{"WEBTALLY_LAYOUT", c.value}});
    if (c.outcome == Outcome::readPastTheEnd) {
      EXPECT_EQ(r.status, 100);
      EXPECT_EQ(r.out, kBanner);
      EXPECT_TRUE(std::regex_match(r.err, report)) << r.err;
      EXPECT_EQ(bbs.tree.outputEntries(), std::vector<std::string>{});
    } else {
      EXPECT_EQ(r.status, 0);
      EXPECT_EQ(r.out, kBanner + kUsersDone + " \n");
      EXPECT_EQ(bbs.tree.page("USR.htm"), c.outcome == Outcome::y2k ? kY2kRead : kV119Read);
    }
  }
}

// The value must match exactly: capitals, a leading blank, a longer number or a shortened one are
// refused. The file here has a size that would select 1.19 by itself, so the refusal comes from
// the value and there is no falling back to the size.
TEST(Layouts, AnyOtherForcedLayoutIsFatal) {
  for (const char* value : {"Y2K", "1.190", "119", "1.2", " y2k", "auto"}) {
    SCOPED_TRACE(std::string("WEBTALLY_LAYOUT=\"") + value + "\"");
    const TwoSystems bbs(11392);
    const RunResult r = bbs.tree.run({"all"}, {{"WEBTALLY_LAYOUT", value}});
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.out, kBanner);
    // One message, as every fatal error ends, naming the values accepted.
    const std::string& rest = r.err;
    // The message is a single line that ends in a space, followed by an empty line. Its wording is
    // left open apart from the two names looked for below.
    EXPECT_TRUE(std::regex_match(rest, std::regex("[^\n]+ \n\n"))) << rest;
    EXPECT_NE(rest.find("y2k"), std::string::npos) << rest;
    EXPECT_NE(rest.find("1.19"), std::string::npos) << rest;
    EXPECT_EQ(bbs.tree.outputEntries(), std::vector<std::string>{});
  }
}

}  // namespace

// --- A board read day after day --------------------------------------------

namespace {

// Where earlier versions kept the calls: beside webtally.cfg.
const fs::path kFormerKeptFile = "webtally-callers.dat";

// The callers page of `tree` as its rows of names: "<li>NAME</li>" each.
void callersTemplates(Tree& tree) {
  tree.files["TPL/LAST.hta"] = "<!--liststats-->";
  tree.files["TPL/LAST.htt"] = "<!--username-->@<!--logofftime-->;";
}

std::string callersPage(const std::string& rows) { return kHeader + rows + "\r\n"; }

// Why C:\... was not found as stored: without a mapping drive C: is none on
// this machine, where Windows has a C: of its own without the directory.
std::string whyNotAsStored(const std::string& windowsPath) {
  return drivesAreNative() ? windowsPath + " does not exist" : "drive C: is not mapped";
}

// A path below the root as this machine writes it.
std::string hostSeparated(std::string path) {
  if (drivesAreNative()) std::replace(path.begin(), path.end(), '/', '\\');
  return path;
}

}  // namespace

// RENEGADE.DAT and DATA\ copied off the DOS machine into one folder: the
// stored C:\RENEGADE\DATA\ leads nowhere here, and DATA beside RENEGADE.DAT
// is the data directory, without any drive variable.
TEST(CopiedBoard, BuildsEveryPageWithoutADriveMapping) {
  for (const Layout layout : {Layout::y2k, Layout::v119}) {
    SCOPED_TRACE(nameOf(layout));
    Tree tree;
    SmallBoard board;
    board.system.dataPath = "C:\\RENEGADE\\DATA\\";
    writeBoard(tree, layout, board, layout == Layout::y2k ? BbsList::dat603 : BbsList::dat595);
    const RunResult r = tree.run({"all"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, kBanner + kAllDone + " \n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(tree.outputEntries(), std::vector<std::string>(std::begin(kPageNames), std::end(kPageNames)));

    // (The board's templates hold tags a check tells of; the data files
    // are all found.)
    const RunResult check = tree.run({"check"});
    EXPECT_EQ(check.out.find("problem: data file"), std::string::npos) << check.out;
    const std::string dataLine =
        "data directory        C:\\RENEGADE\\DATA\\ = " + (fs::canonical(tree.root()) / "BBS" / "DATA").string() +
        "  found below RENEGADE.DAT's directory (" + whyNotAsStored("C:\\RENEGADE\\DATA") + ")";
    EXPECT_NE(check.out.find(dataLine), std::string::npos) << dataLine << "\n" << check.out;
  }
}

// DOS reads a stored directory from the drive's root, and the search below
// RENEGADE.DAT's directory is read from there: a ".." of the stored path
// never leads above either.
TEST(CopiedBoard, DotDotInAStoredPathNeverClimbsAboveWhereItIsRead) {
  struct Case {
    const char* name;
    const char* dataPath;
    const char* dataDirectory;  // where the data files are, under the root
    bool mapped;                // drive C: at the root's A/C
    bool found;
  };
  const std::vector<Case> cases = {
      {"above RENEGADE.DAT's directory", "C:\\..\\..\\outside\\DATA\\", "outside/DATA", false, false},
      {"above the drive's root", "C:\\..\\DATA\\", "A/DATA", true, false},
      {"at the drive's root", "C:\\..\\DATA\\", "A/C/DATA", true, true},
      {"below RENEGADE.DAT's directory", "C:\\..\\..\\outside\\DATA\\", "A/BBS/outside/DATA", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Tree tree;
    SmallBoard board;
    board.system.dataPath = c.dataPath;
    board.system.nodeDataPath = c.dataPath;
    writeBoard(tree, Layout::y2k, board, BbsList::dat603);
    // RENEGADE.DAT two levels down, so that the stored ".." has room to
    // climb inside the test's directory.
    std::map<std::string, std::string> moved;
    for (const auto& [path, bytes] : tree.files) {
      if (path == "BBS/RENEGADE.DAT") {
        moved["A/BBS/RENEGADE.DAT"] = bytes;
      } else if (path.rfind("BBS/DATA/", 0) == 0) {
        moved[std::string(c.dataDirectory) + "/" + path.substr(9)] = bytes;
      } else {
        moved[path] = bytes;
      }
    }
    tree.files = moved;
    tree.directories.push_back("A/C");
    tree.settings.renegadePath = "A\\BBS\\";
    std::map<std::string, std::string> env;
    if (c.mapped) env["WEBTALLY_DRIVE_C"] = (tree.root() / "A" / "C").string();
    const RunResult r = tree.run({"users"}, env);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(fs::exists(tree.root() / "WWW" / "USR.htm"), c.found) << r.out << r.err;
    EXPECT_EQ(r.err.find("can't find"), c.found ? std::string::npos : 0) << r.err;
  }
}

TEST(CopiedBoard, SetupSaysWhereTheDataDirectoryIsOrWhatToSet) {
  struct Case {
    const char* name;
    const char* dataPath;
    const char* dataDirectory;  // made under the root
    std::string line;           // "{root}" for the root
  };
  const std::vector<Case> cases = {
      {"beside RENEGADE.DAT", "C:\\RENEGADE\\DATA\\", "BBS/DATA",
       "The data directory C:\\RENEGADE\\DATA\\ is read from {root}" + hostSeparated("/BBS/DATA") +
           ", found below RENEGADE.DAT's directory (" + whyNotAsStored("C:\\RENEGADE\\DATA") + ").\n"},
      {"beside the board's folder", "C:\\FILES\\DATA\\", "FILES/DATA",
       "note: the data directory C:\\FILES\\DATA\\ is found neither as stored (" + whyNotAsStored("C:\\FILES\\DATA") +
           ") nor below {root}" + hostSeparated("/BBS") + ": set WEBTALLY_DRIVE_C={root}\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Tree tree;
    SmallBoard board;
    board.system.dataPath = c.dataPath;
    writeBoard(tree, Layout::v119, board, BbsList::dat595);
    for (auto it = tree.files.begin(); it != tree.files.end();) {
      it = it->first.rfind("BBS/DATA/", 0) == 0 ? tree.files.erase(it) : std::next(it);
    }
    tree.directories.push_back(c.dataDirectory);
    tree.run({"--version"});  // writes the tree
    const RunResult r = runBinary(WEBTALLY_SETUP_BINARY,
                                  {"settings", "--renegade", "BBS", "--output", "WWW", "--templates", "TPL", "--force"},
                                  tree.root().string(), {}, {"WEBTALLY_DRIVE_C"});
    EXPECT_EQ(r.status, 0) << r.err;
    std::string line = c.line;
    const std::string root = fs::canonical(tree.root()).string();
    for (std::size_t at = line.find("{root}"); at != std::string::npos; at = line.find("{root}"))
      line.replace(at, 6, root);
    EXPECT_NE(r.out.find(line), std::string::npos) << r.out;
  }
}

// Renegade 1.19 to 1.40 empty LASTON.DAT at their nightly maintenance; the
// calls seen before are kept in the user's state directory.
TEST(KeptCallers, SurviveTheNightlyEmptyingOfLastonDat) {
  Tree tree;
  writeBoard(tree, Layout::v119, SmallBoard{}, BbsList::dat595);
  callersTemplates(tree);
  tree.settings.lastCallersLength = 10;
  tree.files["BBS/DATA/LASTON.DAT"] =
      fileOf(std::vector<Call>{{.node = 1, .name = "ANN", .logon = kBillennium, .logoff = kBillennium + 60},
                               {.node = 2, .name = "BOB", .logon = kBillennium + 10, .logoff = 0}});
  const RunResult first = tree.run({"lastcall"});
  EXPECT_EQ(first.status, 0);
  EXPECT_EQ(first.err, "");
  EXPECT_EQ(tree.page("LAST.htm"), callersPage("Ann@09-09-2001 @ 1:47am;\r\nBob@online;\r\n"));
  EXPECT_EQ(fs::file_size(tree.keptFile()), 2 * call::size);

  // The night's maintenance: LASTON.DAT is empty until the next call. Bob,
  // on when the calls were kept, is gone from it: his call is over, when
  // is not known.
  tree.files["BBS/DATA/LASTON.DAT"] = "";
  const RunResult second = tree.run({"all"});
  EXPECT_EQ(second.status, 0);
  EXPECT_EQ(second.out, kBanner + kAllDone + " \n");
  EXPECT_EQ(second.err, "");
  EXPECT_EQ(tree.page("LAST.htm"), callersPage("Ann@09-09-2001 @ 1:47am;\r\nBob@unknown;\r\n"));

  // Bob's logoff, written before the reset, reaches the kept call; a new
  // caller follows.
  tree.files["BBS/DATA/LASTON.DAT"] =
      fileOf(std::vector<Call>{{.node = 2, .name = "BOB", .logon = kBillennium + 10, .logoff = kBillennium + 3600},
                               {.node = 1, .name = "CAT", .logon = kBillennium + 7200, .logoff = kBillennium + 7260}});
  const RunResult third = tree.run({"lastcall"});
  EXPECT_EQ(third.status, 0);
  EXPECT_EQ(tree.page("LAST.htm"),
            callersPage("Ann@09-09-2001 @ 1:47am;\r\nBob@09-09-2001 @ 2:46am;\r\nCat@09-09-2001 @ 3:47am;\r\n"));
  EXPECT_EQ(fs::file_size(tree.keptFile()), 3 * call::size);
  // Nothing of the program's own in the public directory, nor beside
  // webtally.cfg.
  EXPECT_EQ(tree.outputEntries(), std::vector<std::string>(std::begin(kPageNames), std::end(kPageNames)));
  EXPECT_FALSE(fs::exists(tree.root() / kFormerKeptFile));

  const RunResult check = tree.run({"check"});
  EXPECT_NE(check.out.find("kept callers   " + fs::canonical(tree.keptFile()).string() +
                           ": 3 callers since 09-09-2001 @ 1:46am"),
            std::string::npos)
      << check.out;
}

// A caller on line at the nightly reset who is still on: LASTON.DAT no
// longer holds the call, but MULTNODE.DAT shows him on its node.
TEST(KeptCallers, ACallerTheNodeFileStillShowsStaysOnLine) {
  Tree tree;
  writeBoard(tree, Layout::v119, SmallBoard{}, BbsList::dat595);
  callersTemplates(tree);
  // Bob, user 7 (LASTON.DAT's user number at offset 73), on node 2.
  const std::string bob =
      Record::from(bytesOf(Call{.node = 2, .name = "BOB", .logon = kBillennium, .logoff = 0})).s32(73, 7).bytes();
  tree.files["BBS/DATA/LASTON.DAT"] = bob;
  const auto nodes = [&](std::uint16_t onNodeTwo) {
    tree.files["BBS/DATA/MULTNODE.DAT"] =
        bytesOf(Layout::v119, Node{}) + bytesOf(Layout::v119, Node{.user = onNodeTwo, .name = "BOB"});
  };
  nodes(7);
  ASSERT_EQ(tree.run({"lastcall"}).status, 0);
  tree.files["BBS/DATA/LASTON.DAT"] = "";  // the night's maintenance
  const RunResult still = tree.run({"lastcall"});
  EXPECT_EQ(still.err, "");
  EXPECT_EQ(tree.page("LAST.htm"), callersPage("Bob@online;\r\n"));
  // Node 2 is free again: his call is over.
  nodes(0);
  ASSERT_EQ(tree.run({"lastcall"}).status, 0);
  EXPECT_EQ(tree.page("LAST.htm"), callersPage("Bob@unknown;\r\n"));
}

// board.json lists the last callers the page lists, the kept ones with
// them; a "json" run alone keeps the calls it saw, as a page run does.
TEST(KeptCallers, TheFeedListsThemToo) {
  Tree tree;
  writeBoard(tree, Layout::v119, SmallBoard{}, BbsList::dat595);
  callersTemplates(tree);
  tree.settings.lastCallersLength = 10;
  tree.files["BBS/DATA/LASTON.DAT"] =
      fileOf(std::vector<Call>{{.node = 1, .name = "ANN", .logon = kBillennium, .logoff = kBillennium + 60},
                               {.node = 2, .name = "BOB", .logon = kBillennium + 10, .logoff = 0}});
  ASSERT_EQ(tree.run({"lastcall"}).status, 0);

  // The users of board.json's lastCallers, in order, whether each is on,
  // and whose logoff is null.
  const auto callers = [&] {
    const std::string board = tree.page("board.json");
    const std::string list =
        board.substr(board.find("\"lastCallers\""), board.find("\"history\"") - board.find("\"lastCallers\""));
    std::string found;
    const std::regex entry(R"re("user":"([^"]*)".*?"logoff":(null)?.*?"online":(true|false))re");
    for (auto it = std::sregex_iterator(list.begin(), list.end(), entry); it != std::sregex_iterator(); ++it) {
      found += (*it)[1].str() + ((*it)[3] == "true" ? "(on)" : "") + ((*it)[2].matched ? "(no logoff) " : " ");
    }
    return found;
  };
  ASSERT_EQ(tree.run({"json"}).status, 0);
  EXPECT_EQ(callers(), "Ann Bob(on)(no logoff) ");

  tree.files["BBS/DATA/LASTON.DAT"] = "";  // the night's maintenance
  ASSERT_EQ(tree.run({"json"}).status, 0);
  EXPECT_EQ(callers(), "Ann Bob(no logoff) ");

  tree.files["BBS/DATA/LASTON.DAT"] =
      fileOf(std::vector<Call>{{.node = 1, .name = "CAT", .logon = kBillennium + 7200, .logoff = kBillennium + 7260}});
  const RunResult r = tree.run({"json"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(callers(), "Ann Bob(no logoff) Cat ");
  EXPECT_EQ(fs::file_size(tree.keptFile()), 3 * call::size);
}

TEST(KeptCallers, YearTwoThousandBoardsKeepNone) {
  Tree tree;
  writeBoard(tree, Layout::y2k, SmallBoard{}, BbsList::dat603);
  callersTemplates(tree);
  tree.files["BBS/DATA/LASTON.DAT"] = bytesOf(Call{.name = "ANN", .logon = kBillennium, .logoff = kBillennium});
  EXPECT_EQ(tree.run({"lastcall"}).status, 0);
  tree.files["BBS/DATA/LASTON.DAT"] = "";
  const RunResult r = tree.run({"lastcall"});
  EXPECT_EQ(r.out, kBanner + "generating last callers... none yet.\n \n");
  EXPECT_EQ(tree.page("LAST.htm"), callersPage(""));
  EXPECT_FALSE(fs::exists(tree.stateHome()));
  EXPECT_FALSE(fs::exists(tree.root() / kFormerKeptFile));
}

namespace {

// A 1.19 board whose callers page lists names, with its kept callers'
// file made by a first run (LASTON.DAT then holds `today`).
struct KeptBoard {
  explicit KeptBoard(const std::string& today) {
    writeBoard(tree, Layout::v119, SmallBoard{}, BbsList::dat595);
    callersTemplates(tree);
    tree.settings.lastCallersLength = 10;
    tree.files["BBS/DATA/LASTON.DAT"] = today;
    const RunResult first = tree.run({"lastcall"});
    EXPECT_EQ(first.status, 0);
    EXPECT_EQ(first.err, "");
    kept = tree.keptFile();
  }
  Tree tree;
  fs::path kept;
};

std::string calls(const std::vector<std::string>& names, std::int32_t firstLogon) {
  std::string bytes;
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::int32_t logon = firstLogon + static_cast<std::int32_t>(i) * 60;
    bytes += bytesOf(Call{.name = names[i], .logon = logon, .logoff = logon + 30});
  }
  return bytes;
}

// The names of the rows of a callers page: "Ann Bob ".
std::string namesOn(const std::string& page) {
  std::string names;
  for (std::size_t start = kHeader.size(); start < page.size();) {
    const std::size_t end = page.find(";\r\n", start);
    if (end == std::string::npos) break;
    names += page.substr(start, page.find('@', start) - start) + " ";
    start = end + 3;
  }
  return names;
}

}  // namespace

// What cannot be read as calls is set aside; the calls that can are kept,
// and listed.
TEST(KeptCallers, ADamagedFileKeepsItsWholeCalls) {
  struct Case {
    const char* name;
    std::string kept;
    std::string damage;
    std::string listed;
  };
  const std::string bad = Record(call::size).s32(call::logonTime, kBillennium).u8(call::userName, 200).bytes();
  const std::vector<Case> cases = {
      {"ten stray bytes after its calls", calls({"A", "B", "C"}, kBillennium - 9000) + std::string(10, 'x'),
       "10 bytes after its whole records", "A B C Ann "},
      {"a name longer than its field", calls({"A"}, kBillennium - 9000) + bad + calls({"B"}, kBillennium - 5000),
       "1 record that is no call", "A B Ann "},
      {"nothing but stray bytes", std::string(100, 'x'), "100 bytes after its whole records", "Ann "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KeptBoard board(bytesOf(Call{.name = "ANN", .logon = kBillennium, .logoff = kBillennium}));
    for (int run = 1; run <= 2; ++run) {
      SCOPED_TRACE(run);
      writeFile(board.kept, c.kept);
      const RunResult r = board.tree.run({"lastcall"});
      EXPECT_EQ(r.status, 0);
      // The warning came while the progress line was open: standard output
      // ended it there, and goes on with "done." on the next line.
      EXPECT_EQ(r.out, kBanner + "generating last callers... \ndone.\n \n");
      const std::string kept = fs::canonical(board.kept).string();
      EXPECT_EQ(r.err, "warning: " + kept + " is damaged (" + c.damage + ")\n  set aside as " + kept +
                           ".bad (a later damaged file replaces it); the calls that could be read are kept\n");
      EXPECT_EQ(readFile(board.kept.string() + ".bad"), c.kept);
      EXPECT_EQ(namesOn(board.tree.page("LAST.htm")), c.listed);
      // One copy set aside, however often: no growing series.
      std::vector<std::string> names;
      for (const auto& entry : fs::directory_iterator(board.kept.parent_path())) {
        names.push_back(entry.path().filename().string());
      }
      std::sort(names.begin(), names.end());
      const std::string base = board.kept.filename().string();
      EXPECT_EQ(names, (std::vector<std::string>{base, base + ".bad", base + ".lock"}));
    }
    // Made anew of the calls, the file is whole again: nothing more is set
    // aside, and nothing is lost.
    const RunResult again = board.tree.run({"lastcall"});
    EXPECT_EQ(again.err, "");
    EXPECT_EQ(namesOn(board.tree.page("LAST.htm")), c.listed);
  }
}

// A call of LASTON.DAT whose name is longer than its field is kept with
// the name cut to the field, and warned of once: it never poisons the
// kept file, so the earlier days stay on the page.
TEST(KeptCallers, ACallBeyondItsFieldIsCutToItNotKeptAsDamage) {
  const std::string longName = Record(call::size)
                                   .text(call::userName, std::string(36, 'Z'))
                                   .u8(call::userName, 200)
                                   .s32(call::logonTime, kBillennium + 60)
                                   .s32(call::logoffTime, kBillennium + 90)
                                   .bytes();
  KeptBoard board(calls({"ANN"}, kBillennium - 86400));
  board.tree.files["BBS/DATA/LASTON.DAT"] = calls({"BOB"}, kBillennium) + longName;
  const RunResult r = board.tree.run({"lastcall"});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(
      r.err.find(" has 1 call with a text longer than its field\n  each such text is kept cut to its field's room\n"),
      std::string::npos)
      << r.err;
  const std::string cut = "Z" + std::string(35, 'z');
  EXPECT_EQ(namesOn(board.tree.page("LAST.htm")), "Ann Bob " + cut + " ");

  board.tree.files["BBS/DATA/LASTON.DAT"] = "";  // the night's maintenance
  const RunResult next = board.tree.run({"lastcall"});
  EXPECT_EQ(next.err, "");
  EXPECT_EQ(namesOn(board.tree.page("LAST.htm")), "Ann Bob " + cut + " ");
  EXPECT_FALSE(fs::exists(board.kept.string() + ".bad"));
}

// The calls an earlier version kept beside webtally.cfg are taken in, and
// that file, which may be in a published directory, is removed.
TEST(KeptCallers, TheFileOfTheFormerPlaceIsTakenIn) {
  Tree tree;
  writeBoard(tree, Layout::v119, SmallBoard{}, BbsList::dat595);
  callersTemplates(tree);
  tree.settings.lastCallersLength = 10;
  tree.files[kFormerKeptFile.string()] = calls({"OLD", "OLDER"}, kBillennium - 9000);
  tree.files["BBS/DATA/LASTON.DAT"] = calls({"NEW"}, kBillennium);
  const RunResult check = tree.run({"check"});
  EXPECT_NE(check.out.find(" are taken in by the next run, and that file removed"), std::string::npos) << check.out;
  const RunResult r = tree.run({"lastcall"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(namesOn(tree.page("LAST.htm")), "Old Older New ");
  EXPECT_FALSE(fs::exists(tree.root() / kFormerKeptFile));
  EXPECT_EQ(fs::file_size(tree.keptFile()), 3 * call::size);
  tree.files.erase(kFormerKeptFile.string());
  tree.files["BBS/DATA/LASTON.DAT"] = "";
  EXPECT_EQ(tree.run({"lastcall"}).err, "");
  EXPECT_EQ(namesOn(tree.page("LAST.htm")), "Old Older New ");
}

// The state directory inside the published one: the calls would be
// public, hidden ones among them. The run and check name the clash.
TEST(KeptCallers, NeverKeptInTheOutputDirectory) {
  Tree tree;
  writeBoard(tree, Layout::v119, SmallBoard{}, BbsList::dat595);
  callersTemplates(tree);
  tree.files["BBS/DATA/LASTON.DAT"] = calls({"ANN"}, kBillennium);
  const std::map<std::string, std::string> inside = {{"XDG_STATE_HOME", (tree.root() / "WWW" / "state").string()},
                                                     {"LOCALAPPDATA", (tree.root() / "WWW" / "state").string()}};
  const RunResult r = tree.run({"lastcall"}, inside);
  EXPECT_EQ(r.status, 0);
  const std::string output = fs::canonical(tree.root() / "WWW").string();
  const std::string hint =
      "  the page lists them, but once the BBS empties LASTON.DAT only the callers after it are listed; set "
      "XDG_STATE_HOME to a directory outside it\n";
  EXPECT_EQ(r.err.rfind("won't keep the last callers in " + output, 0), 0u) << r.err;
  EXPECT_NE(r.err.find(": it is in the output directory " + output + ", which is published\n" + hint),
            std::string::npos)
      << r.err;
  EXPECT_EQ(namesOn(tree.page("LAST.htm")), "Ann ");
  EXPECT_FALSE(fs::exists(tree.root() / "WWW" / "state"));

  const RunResult check = tree.run({"check"}, inside);
  EXPECT_EQ(check.status, 1);
  EXPECT_NE(check.err.find("  problem: won't keep the last callers in " + output), std::string::npos) << check.err;
  EXPECT_NE(check.err.find(", which is published\n    " + hint.substr(2)), std::string::npos) << check.err;
}

// A kept file that cannot be written leaves the page built, and the run
// and check say so in the same words, with the same hint.
TEST(KeptCallers, AFileThatCannotBeWrittenLeavesThePageBuilt) {
  KeptBoard board(calls({"ANN"}, kBillennium));
  // A directory where the file would be: no file can take its name.
  fs::remove(board.kept);
  fs::create_directory(board.kept);
  const RunResult r = board.tree.run({"lastcall"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, kBanner + "generating last callers... \ndone.\n \n");
  const std::string kept = fs::canonical(board.kept).string();
  const std::string message = "can't keep the last callers in " + kept + ": Runtime error 5 at create of " +
                              board.kept.string() + " (is a directory).";
  const std::string hint =
      "the page lists them, but once the BBS empties LASTON.DAT only the callers after it are listed; let the user "
      "webtally runs as write in " +
      fs::canonical(board.kept.parent_path()).string();
  EXPECT_EQ(r.err, message + "\n  " + hint + "\n");
  EXPECT_EQ(r.err.find(".:"), std::string::npos);
  EXPECT_EQ(namesOn(board.tree.page("LAST.htm")), "Ann ");

  const RunResult check = board.tree.run({"check"});
  EXPECT_EQ(check.status, 1);
  EXPECT_NE(check.err.find("  problem: " + message + "\n    " + hint + "\n"), std::string::npos) << check.err;
}

// The kept file is the program's own: a link in its place is never
// followed, so nothing it leads to is read or published; the link is set
// aside as a damaged file.
TEST(KeptCallers, ALinkInPlaceOfTheFileIsSetAsideUnread) {
  if (drivesAreNative()) GTEST_SKIP() << "symbolic links need a privilege on Windows";
  KeptBoard board(calls({"ANN"}, kBillennium));
  const fs::path secret = board.tree.root() / "secret.dat";
  writeFile(secret, calls({"SECRET"}, kBillennium - 9000));
  fs::remove(board.kept);
  fs::create_symlink(secret, board.kept);
  const RunResult r = board.tree.run({"lastcall"});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.err.find(" is damaged (a symbolic link, not a file)\n"), std::string::npos) << r.err;
  EXPECT_EQ(namesOn(board.tree.page("LAST.htm")), "Ann ");
  EXPECT_TRUE(fs::is_symlink(board.kept.string() + ".bad"));
  EXPECT_FALSE(fs::is_symlink(board.kept));
  EXPECT_EQ(readFile(secret), calls({"SECRET"}, kBillennium - 9000));
}

// Two runs at once (cron's "all" and "json" in one minute): the second
// waits for the first to write the kept file, then merges into what it
// wrote, so no call is lost. The first is held at its write of the kept
// file while LASTON.DAT is emptied and another call comes.
TEST(KeptCallers, TwoRunsAtOnceLoseNoCall) {
  KeptBoard board(calls({"ONE"}, kBillennium));
  const std::string go = (board.tree.root() / "go").string();
  const std::map<std::string, std::string> held = pauseAtFirstFlush(go);
  if (held.empty()) GTEST_SKIP() << "no way to hold a run here";
  writeFile(board.tree.root() / "BBS/DATA/LASTON.DAT", calls({"ONE", "TWO"}, kBillennium));
  std::map<std::string, std::string> env = held;
  env["TZ"] = "UTC0";
  env["XDG_STATE_HOME"] = board.tree.stateHome().string();
  auto first = std::async(std::launch::async, [&] {
    return runBinary(WEBTALLY_BINARY, {"lastcall"}, board.tree.root().string(), env,
                     {"CLICOLOR_FORCE", "NO_COLOR", "WEBTALLY_DRIVE_C", "WEBTALLY_LAYOUT"});
  });
  for (int waited = 0; waited < 2000 && !fs::exists(go + ".paused"); ++waited) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(fs::exists(go + ".paused"));
  board.tree.files["BBS/DATA/LASTON.DAT"] =
      bytesOf(Call{.name = "THREE", .logon = kBillennium + 600, .logoff = kBillennium + 630});
  auto second = std::async(std::launch::async, [&] { return board.tree.run({"lastcall"}); });
  // The second run is at the lock by now; the first may go on.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  writeFile(go, "");
  EXPECT_EQ(first.get().status, 0);
  const RunResult r = second.get();
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(namesOn(board.tree.page("LAST.htm")), "One Two Three ");
  EXPECT_EQ(fs::file_size(board.kept), 3 * call::size);
}

// A run that cannot have the lock in its time (another run hangs with
// it) lists the calls without keeping them, and says why.
TEST(KeptCallers, ALockHeldTooLongLeavesThePageBuiltAndSaysSo) {
  KeptBoard board(calls({"ONE"}, kBillennium));
  const std::string go = (board.tree.root() / "go").string();
  std::map<std::string, std::string> env = pauseAtFirstFlush(go);
  if (env.empty()) GTEST_SKIP() << "no way to hold a run here";
  env["TZ"] = "UTC0";
  env["XDG_STATE_HOME"] = board.tree.stateHome().string();
  board.tree.files["BBS/DATA/LASTON.DAT"] = calls({"ONE", "TWO"}, kBillennium);
  writeFile(board.tree.root() / "BBS/DATA/LASTON.DAT", board.tree.files["BBS/DATA/LASTON.DAT"]);
  auto holder = std::async(std::launch::async, [&] {
    return runBinary(WEBTALLY_BINARY, {"lastcall"}, board.tree.root().string(), env,
                     {"CLICOLOR_FORCE", "NO_COLOR", "WEBTALLY_DRIVE_C", "WEBTALLY_LAYOUT"});
  });
  for (int waited = 0; waited < 2000 && !fs::exists(go + ".paused"); ++waited) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(fs::exists(go + ".paused"));
  const RunResult r = board.tree.run({"lastcall"});
  writeFile(go, "");
  EXPECT_EQ(holder.get().status, 0);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err.rfind("can't keep the last callers: another webtally run has held " +
                            fs::canonical(board.kept).string() + ".lock for 10 seconds\n  the page lists",
                        0),
            0u)
      << r.err;
  EXPECT_EQ(namesOn(board.tree.page("LAST.htm")), "One Two ");
}

// Only the last calls matter: a LASTON.DAT of 400,000 calls merges at
// once, and a kept file of 8 GiB (sparse) is judged by its size and
// tail, never read whole.
TEST(KeptCallers, LargeFilesMergeInLittleMemoryAndLinearTime) {
  std::string today;
  for (std::int32_t i = 0; i < 400000; ++i) {
    today += bytesOf(Call{.node = static_cast<std::uint8_t>(1 + i % 8),
                          .name = "C",
                          .logon = kBillennium + i,
                          .logoff = kBillennium + i + 1});
  }
  KeptBoard board(today);
  const auto start = std::chrono::steady_clock::now();
  board.tree.files["BBS/DATA/LASTON.DAT"] = today;
  const RunResult r = board.tree.run({"lastcall"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
  EXPECT_EQ(fs::file_size(board.kept), 100 * call::size);

  if (drivesAreNative()) return;  // a sparse file of 8 GiB is no small thing there
  fs::resize_file(board.kept, std::uintmax_t{8} << 30);
  board.tree.files["BBS/DATA/LASTON.DAT"] = calls({"ANN"}, kBillennium * 2 - 100);
  const RunResult big = board.tree.runBounded({"lastcall"});
  EXPECT_EQ(big.status, 0) << big.err;
  EXPECT_NE(big.err.find(" is damaged (100 records that are no call)\n"), std::string::npos) << big.err;
  EXPECT_EQ(fs::file_size(board.kept), call::size);
}

// A new board has no calls yet, a single-node board no MULTNODE.DAT, and
// a board whose sysop added no other board no BBSLIST.DAT: normal states,
// whose pages are built with empty lists and nothing for cron to mail.
TEST(NormalStates, MissingOrEmptyOptionalFilesGiveEmptyListsQuietly) {
  struct Case {
    const char* file;  // under BBS/DATA
    bool empty;        // there but empty, else missing
    std::size_t line;  // of kAllDone's five
    std::string text;
  };
  const std::vector<Case> cases = {
      {"LASTON.DAT", false, 2, "generating last callers... none yet.\n"},
      {"LASTON.DAT", true, 2, "generating last callers... none yet.\n"},
      {"MULTNODE.DAT", false, 3, "generating node listing... no nodes yet.\n"},
      {"MULTNODE.DAT", true, 3, "generating node listing... no nodes yet.\n"},
      {"BBSLIST.DAT", false, 1, "generating bbslist... no other boards yet.\n"},
  };
  for (const Layout layout : {Layout::y2k, Layout::v119}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(nameOf(layout)) + ": " + c.file + (c.empty ? " empty" : " missing"));
      Tree tree;
      writeBoard(tree, layout, SmallBoard{}, layout == Layout::y2k ? BbsList::dat603 : BbsList::dat595);
      const std::string name = std::string("BBS/DATA/") + c.file;
      if (c.empty) {
        tree.files[name] = "";
      } else {
        tree.files.erase(name);
      }
      const RunResult r = tree.run({"all"});
      EXPECT_EQ(r.status, 0);
      std::vector<std::string> lines = {kUsersDone, kBbsListDone, kLastCallDone, kNodeListDone, kHistoryDone};
      lines[c.line] = c.text;
      std::string out;
      for (const std::string& line : lines) out += line;
      EXPECT_EQ(r.out, kBanner + out + " \n");
      EXPECT_EQ(r.err, "");
      EXPECT_EQ(tree.outputEntries(), std::vector<std::string>(std::begin(kPageNames), std::end(kPageNames)));

      // A note, no problem (the board's templates hold tags a check tells
      // of, which are problems of their own).
      const RunResult check = tree.run({"check"});
      EXPECT_EQ(check.out.find("problem: data file"), std::string::npos) << check.out;
      if (!c.empty) {
        EXPECT_NE(check.out.find("  note: data file not found: "), std::string::npos) << check.out;
      }
    }
  }
}

// --- Top lists -------------------------------------------------------------

// Where each generation keeps the counters the top lists rank: Y2K's calls
// and posts are 16-bit words, 1.19's 32-bit; Y2K has no file points.
struct CountersAt {
  std::size_t firstOn, minutes, uploadKb, downloadKb, calls, posts;
  bool wordCounts;
  std::size_t filePoints;  // 0: none
};
constexpr CountersAt kY2kCounters{297, 395, 399, 403, 435, 437, true, 0};
constexpr CountersAt kV119Counters{422, 430, 490, 494, 498, 502, false, 530};

struct Ranked {
  std::string name;
  std::string location = "";
  std::int32_t calls = 0;
  std::int32_t posts = 0;
  std::int32_t uploadKb = 0;
  std::int32_t downloadKb = 0;
  std::int32_t filePoints = 0;
  std::uint8_t flags = 0;  // 0x01 locked out, 0x02 deleted
  std::int32_t firstOn = 1000;
  // Real name, birth date and sex, which a top list never shows.
  std::string realName = "Secret Name";
};

std::string rankedRecord(Layout layout, const Ranked& u) {
  const UserAt& at = layout == Layout::y2k ? kY2kUser : kV119User;
  const CountersAt& c = layout == Layout::y2k ? kY2kCounters : kV119Counters;
  Record r(at.size);
  r.text(at.userName, u.name)
      .text(at.realName, u.realName)
      .text(at.location, u.location)
      .s32(at.birthDate, kJuly4th1970)
      .u8(at.sex, 'F')
      .u8(at.userFlags, u.flags)
      .s32(c.firstOn, u.firstOn)
      .s32(c.uploadKb, u.uploadKb)
      .s32(c.downloadKb, u.downloadKb);
  if (c.wordCounts) {
    r.u16(c.calls, static_cast<std::uint16_t>(u.calls)).u16(c.posts, static_cast<std::uint16_t>(u.posts));
  } else {
    r.s32(c.calls, u.calls).s32(c.posts, u.posts).s32(c.filePoints, u.filePoints);
  }
  return r.bytes();
}

const std::string kTopDone = "generating top lists... done.\n";

void topTemplates(Tree& tree, const std::string& page) {
  tree.files["TPL/TOP.hta"] = page;
  tree.files["TPL/TOP.htt"] =
      "<li><!--rank--> <!--username--> (<!--location-->) <!--value--> <!--unit--> "
      "<!--realname--> <!--birthdate--> <!--sex--></li>";
}

// "<li>1 Ann (Oslo) 3 calls ...</li>" for each of `rows` ("1 Ann (Oslo) 3
// calls"), the personal tags left as they stand.
std::string topRows(const std::vector<std::string>& rows) {
  std::string out;
  for (const std::string& row : rows) out += "<li>" + row + " <!--realname--> <!--birthdate--> <!--sex--></li>\r\n";
  return out;
}

TEST(TopLists, RankedAsRenegadeRanksThemInBothLayouts) {
  struct Case {
    const char* name;
    Layout layout;
    const char* tag;
    std::vector<Ranked> users;  // record 0 first
    std::vector<std::string> rows;
  };
  const Ranked sysop{.name = "SYSOP", .calls = 900, .posts = 900, .uploadKb = 900, .filePoints = 900};
  const std::vector<Case> cases = {
      {"ties keep record order",
       Layout::v119,
       "calls:all:3",
       {sysop,
        {.name = "ANN", .calls = 5},
        {.name = "BOB", .calls = 7},
        {.name = "CAT", .calls = 5},
        {.name = "DAN", .calls = 5}},
       {"1 Bob () 7 calls", "2 Ann () 5 calls", "3 Cat () 5 calls"}},
      {"record 0, deleted and locked-out users left out",
       Layout::y2k,
       "calls",
       {sysop,
        {.name = "ANN", .calls = 50, .flags = 0x02},
        {.name = "BOB", .calls = 40, .flags = 0x01},
        {.name = "CAT", .location = "Kyiv", .calls = 1}},
       {"1 Cat (Kyiv) 1 calls"}},
      {"0 and negative values left out",
       Layout::v119,
       "posts",
       {sysop, {.name = "ANN", .posts = 0}, {.name = "BOB", .posts = -3}, {.name = "CAT", .posts = 2}},
       {"1 Cat () 2 posts"}},
      {"a Y2K word of 65535",
       Layout::y2k,
       "calls",
       {sysop, {.name = "ANN", .calls = 65535}, {.name = "BOB", .calls = 65534}},
       {"1 Ann () 65535 calls", "2 Bob () 65534 calls"}},
      {"a ratio with 0 below the line",
       Layout::v119,
       "ratio",
       {sysop, {.name = "ANN", .uploadKb = 300, .downloadKb = 200}, {.name = "BOB", .uploadKb = 3, .downloadKb = 0}},
       {"1 Bob () 3.00 to 1", "2 Ann () 1.50 to 1"}},
      {"file points on 1.19",
       Layout::v119,
       "filepoints",
       {sysop, {.name = "ANN", .filePoints = 12}},
       {"1 Ann () 12 points"}},
      {"no file points on Y2K", Layout::y2k, "filepoints", {sysop, {.name = "ANN", .calls = 12}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(nameOf(c.layout)) + ": " + c.name);
    Tree tree;
    writeBoard(tree, c.layout, SmallBoard{}, BbsList::dat595);
    std::string users;
    for (const Ranked& u : c.users) users += rankedRecord(c.layout, u);
    tree.files["BBS/DATA/USERS.DAT"] = users;
    topTemplates(tree, std::string("<ul><!--toplist:") + c.tag + "--></ul>");
    const RunResult r = tree.run({"top"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, kBanner + kTopDone + " \n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(tree.page("TOP.htm"), kHeader + "<ul>" + topRows(c.rows) + "</ul>\r\n");
  }
}

// Renegade 1.25's own USERS.DAT: record 0 the new-user template USERNAME,
// record 1 the sysop with 11 calls and 8 minutes on line, status flag bits
// 7, 9, 11 and 12 (neither deleted nor locked out).
TEST(TopLists, TheUsersOfANewRelease125Board) {
  Tree tree;
  writeBoard(tree, Layout::v119, SmallBoard{}, BbsList::dat595);
  tree.files["BBS/DATA/USERS.DAT"] =
      Record(562).text(0, "USERNAME").s32(418, kBirthDateAsk).u8(400, 'M').bytes() + Record(562)
                                                                                         .text(0, "RENEGADE SYSOP")
                                                                                         .text(37, "First Last")
                                                                                         .text(105, "Renegade BBS")
                                                                                         .s32(426, 1635117794)
                                                                                         .u8(406, 255)
                                                                                         .u8(407, 255)
                                                                                         .u8(411, 4)
                                                                                         .s32(430, 8)
                                                                                         .s32(498, 11)
                                                                                         .u8(560, 0x80)
                                                                                         .u8(561, 0x1A)
                                                                                         .bytes();
  topTemplates(tree, "<ul><!--toplist:calls--></ul><ul><!--toplist:minutes--></ul><ul><!--toplist:posts--></ul>");
  const RunResult r = tree.run({"top"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(tree.page("TOP.htm"), kHeader + "<ul>" + topRows({"1 Renegade Sysop (Renegade BBS) 11 calls"}) +
                                      "</ul><ul>" + topRows({"1 Renegade Sysop (Renegade BBS) 8 minutes"}) +
                                      "</ul><ul></ul>\r\n");
}

TEST(TopLists, AllBuildsThemWhereTheTemplateIsAndCheckTellsOfThem) {
  Tree tree;
  writeBoard(tree, Layout::y2k, SmallBoard{}, BbsList::dat603);
  const RunResult without = tree.run({"all"});
  EXPECT_EQ(without.out, kBanner + kAllDone + " \n");
  EXPECT_FALSE(fs::exists(tree.root() / "WWW" / "TOP.htm"));

  topTemplates(tree, "<!--toplist:calls-->|<!--toplist:uploader-->|<!--toplist:calls:week-->");
  const RunResult with = tree.run({"all"});
  EXPECT_EQ(with.status, 0);
  EXPECT_EQ(with.out, kBanner + kAllDone + kTopDone + " \n");
  const std::string page = tree.page("TOP.htm");
  EXPECT_NE(page.find("|<!--toplist:uploader-->|<!--toplist:calls:week-->"), std::string::npos) << page;

  const RunResult check = tree.run({"check"});
  EXPECT_NE(check.out.find("top lists (TOP)"), std::string::npos) << check.out;
  EXPECT_NE(check.err.find("TOP.hta line 1: <!--toplist:uploader--> names no top list (did you mean uploads?)"),
            std::string::npos)
      << check.err;
  EXPECT_NE(check.err.find("TOP.hta line 1: <!--toplist:calls:week--> names no period (all or month)"),
            std::string::npos)
      << check.err;
}

// The month's file lives in the state directory, never with the pages; the
// month's lists count what rose since the month's first run.
TEST(TopLists, TheMonthCountsFromItsFirstRun) {
  for (const Layout layout : {Layout::y2k, Layout::v119}) {
    SCOPED_TRACE(nameOf(layout));
    const Date today = utcToday();
    Tree tree;
    writeBoard(tree, layout, SmallBoard{}, BbsList::dat595);
    const auto users = [&](std::int32_t annCalls, std::int32_t bobCalls) {
      tree.files["BBS/DATA/USERS.DAT"] = rankedRecord(layout, {.name = "SYSOP", .calls = 5}) +
                                         rankedRecord(layout, {.name = "ANN", .calls = annCalls}) +
                                         rankedRecord(layout, {.name = "BOB", .calls = bobCalls});
    };
    users(10, 20);
    topTemplates(tree, "<!--monthsince-->|<!--toplist:calls:month-->|<!--toplist:calls:all:1-->");
    ASSERT_EQ(tree.run({"top"}).status, 0);
    EXPECT_EQ(tree.page("TOP.htm"), kHeader + mmddyyyy(today) + "||" + topRows({"1 Bob () 20 calls"}) + "\r\n");
    // In the state directory beside the kept callers, one record per user
    // after the header.
    std::vector<fs::path> monthFiles;
    for (const auto& entry : fs::directory_iterator(tree.stateHome() / "webtally")) {
      if (entry.path().filename().string().starts_with("month-")) monthFiles.push_back(entry.path());
    }
    ASSERT_EQ(monthFiles.size(), 1u);
    EXPECT_EQ(fs::file_size(monthFiles[0]), 4u * 48);

    users(13, 21);
    const RunResult r = tree.run({"top"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    if (!(utcToday() == today)) GTEST_SKIP() << "the day changed during the test";
    EXPECT_EQ(tree.page("TOP.htm"), kHeader + mmddyyyy(today) + "|" +
                                        topRows({"1 Ann () 3 calls", "2 Bob () 1 calls"}) + "|" +
                                        topRows({"1 Bob () 21 calls"}) + "\r\n");
    EXPECT_EQ(tree.outputEntries(), std::vector<std::string>{"TOP.htm"});
  }
}
