// End-to-end tests of the webtally program: each test lays out a small
// Renegade BBS in a temporary directory, byte by byte at the offsets the BBS
// uses, runs the built program there and checks its console text, its exit
// status and the exact bytes of the pages it writes.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <regex>
#include <stdexcept>
#include <string>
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

// --- Expected texts --------------------------------------------------------

const std::string kUsage =
    "usage: WEBTALLY <stat to generate>\n"
    "       (users,bbslist,lastcall,nodelist,history,top,all)\n"
    "or:\n"
    "       WEBTALLY config\n"
    "       WEBTALLY check\n"
    "       WEBTALLY json\n"
    "       WEBTALLY watch [--poll seconds] (builds again what the board changes)\n"
    "       WEBTALLY --help (this text) or --version\n"
    "       WEBTALLY -C <dir> <word> runs any of these as if started in dir\n"
    "see man webtally for the settings, the templates and the messages.\n";

// Standard output as it is read alone: a problem on standard error ends
// the line a page's progress left open, so the stream is whole lines.
std::string lineEnded(const std::string& text) { return text.empty() || text.back() == '\n' ? text : text + "\n"; }

// How a fatal error shows: the message, a blank and an empty line.
std::string fatal(const std::string& message) { return message + " \n\n"; }
// How a fatal error with its hint shows on standard error: the message and
// a blank, the hint indented two spaces, and an empty line.
std::string fatal(const std::string& message, const std::string& hint) { return message + " \n  " + hint + "\n\n"; }
// A skipped page's text on standard error, with its hint line.
std::string skipped(const std::string& message, const std::string& hint) { return message + "\n  " + hint + "\n"; }

// The hint lines, for the real path `path`. Expected texts write the run's
// directory as "{root}" (see rooted()).
std::string settingsHint(const std::string& path) {
  return "looked for " + path +
         ": run webtally in the directory that holds webtally.cfg, or make one there with webtally-setup settings";
}
std::string systemHint(const std::string& path) {
  return "looked for " + path +
         ": set the Renegade directory in webtally.cfg (webtally config) to the one that holds it";
}
std::string templateHint(const std::string& path) {
  return "looked for " + path +
         ": put the template there, or set the template directory or prefix in webtally.cfg (webtally config)";
}
std::string dataHint(const std::string& path) { return "looked for " + path + ": copy the board's file there"; }
// The same for a data directory that RENEGADE.DAT names with drive C:.
std::string driveDataHint(const std::string& path) {
  return "looked for " + path + ": if the board's drive C: is elsewhere, set WEBTALLY_DRIVE_C to it";
}
std::string outputHint(const std::string& path) {
  // The command to make it is the one of the system's own shell.
  const std::string mkdir = fs::path::preferred_separator == '/' ? "mkdir -p '" + path + "'" : "mkdir \"" + path + "\"";
  return "looked for " + path + ": create it with " + mkdir +
         ", or set the output directory in webtally.cfg (webtally config)";
}

// `text` with each "{root}" replaced by `root` as the program sees it (no
// links in it), the directory it ran in, and the "/" of the path after it
// written as the system's separator.
std::string rooted(std::string text, const fs::path& root) {
  // canonical() resolves links and needs an existing path. Without it the expected text would
  // differ wherever the temporary directory is reached through a link, because the program reports
  // the resolved path.
  const std::string real = fs::canonical(root).string();
  // preferred_separator is a wide character on Windows, hence the cast to char before it is stored
  // in the text.
  const char separator = static_cast<char>(fs::path::preferred_separator);
  // Each search begins where the last replacement and its path ended. Beginning again at the front
  // would read the inserted directory too and would not end if its name held "{root}".
  for (std::size_t at = text.find("{root}"); at != std::string::npos; at = text.find("{root}", at)) {
    // 6 is the length of "{root}".
    text.replace(at, 6, real);
    // The inserted directory is stepped over because it already has the system's separators; what
    // follows it still has "/".
    at += real.size();
    // The path is taken to end at a blank, a colon, a single quote or a line end. In "{root}/WWW:
    // create it with" the loop passes "/WWW" and stops at the colon, so a "/" elsewhere in the
    // hint keeps its form. Where the separator is "/" the exchange changes nothing.
    for (; at < text.size() && std::string_view(" :'\n").find(text[at]) == std::string_view::npos; ++at) {
      if (text[at] == '/') text[at] = separator;
    }
  }
  return text;
}

// --- The BBS under test ----------------------------------------------------

// A small BBS in a temporary directory; its parts can be changed before
// run() writes them. The program runs in the directory's root, where
// webtally.cfg lies.
class SmallBbs {
 public:
  SmallBbs() {
    SmallBoard board;
    board.boards[0].software = "Renegade 05-19";
    files["BBS/DATA/USERS.DAT"] =
        fileOf(board.users) + std::string(100, 'J');  // a partial record at the end is never read
    files["BBS/DATA/BBSLIST.DAT"] = fileOf(board.boards);
    files["BBS/DATA/LASTON.DAT"] = fileOf(board.calls);
    files["BBS/NODES/MULTNODE.DAT"] = fileOf(board.nodes);
    files["BBS/DATA/HISTORY.DAT"] = fileOf(board.days);
    for (const auto& [path, bytes] : smallBoardTemplates()) files[path] = bytes;
  }

  Settings settings;
  System system;
  // Where the two records are written (relative to the root), and how long
  // the files are made; an empty name writes no file.
  std::string settingsFile = "webtally.cfg";
  std::size_t settingsSize = cfg::size;
  std::string systemFile = "BBS/RENEGADE.DAT";
  std::size_t systemSize = kY2kSystem.size;
  // Every other file by its path relative to the root, and the directories
  // made even when empty.
  std::map<std::string, std::string> files;
  // The output directory is listed here because no file is put into it beforehand, and the program
  // stops when it does not exist. Clearing the list is how tests bring that error about.
  std::vector<std::string> directories = {"WWW"};
  // When not 0, a run still going after this many seconds is killed: for
  // tests of what must not wait.
  int timeLimitSeconds = 0;

  const fs::path& root() const { return dir_.path(); }

  void write() const {
    for (const std::string& d : directories) fs::create_directories(root() / d);
    if (!settingsFile.empty()) writeFile(root() / settingsFile, sized(bytesOf(settings), settingsSize));
    if (!systemFile.empty()) writeFile(root() / systemFile, sized(bytesOf(Layout::y2k, system), systemSize));
    for (const auto& [path, bytes] : files) writeFile(root() / path, bytes);
  }

  // Writes the BBS and runs the program on it. Runs see TZ=UTC0 and no
  // colour or drive variables unless `env` or `unset` say otherwise.
  RunResult run(const std::vector<std::string>& args, std::map<std::string, std::string> env = {},
                std::vector<std::string> unset = {}) const {
    // Every run writes the parts again. A test that puts a link or a FIFO in the place of a file
    // must therefore take that file out of the map first, or these writes would go into it.
    write();
    // emplace() keeps a TZ the caller has given. The check of unset is needed for tests that want
    // no TZ at all, as the default would otherwise put it back.
    if (std::find(unset.begin(), unset.end(), "TZ") == unset.end()) env.emplace("TZ", "UTC0");
    // These three are removed from the environment so that the settings of whoever runs the tests
    // cannot colour the output or map the drive. One that the caller sets in env is left alone.
    for (const char* name : {"CLICOLOR_FORCE", "NO_COLOR", "WEBTALLY_DRIVE_C"}) {
      if (env.count(name) == 0) unset.push_back(name);
    }
    // The directory the program starts in is the BBS root, which makes webtally.cfg and relative
    // paths such as "BBS\" resolve there.
    return runBinaryWith(WEBTALLY_BINARY, args, root().string(), env, unset, StandardOutput::captured,
                         RunLimits{.wallSeconds = timeLimitSeconds});
  }

  // It reads from "WWW" whatever outputPath says, so tests that move the output directory have to
  // read their pages another way.
  std::string page(const std::string& name) const { return readFile(root() / "WWW" / name); }

  // The names in the output directory, sorted; temporary files included.
  std::vector<std::string> outputEntries() const {
    std::vector<std::string> names;
    // Tests without an output directory, or with a plain file called WWW, get an empty list here.
    // The iterator below would throw for both.
    if (!fs::is_directory(root() / "WWW")) return names;
    for (const auto& entry : fs::directory_iterator(root() / "WWW")) names.push_back(entry.path().filename().string());
    // A directory is listed in no particular order, so the names are sorted before tests compare
    // them with a fixed list.
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  // The filler 0xEE is not zero, so bytes behind a record that were read by mistake could not pass
  // for empty fields. With a smaller size the record is simply cut, which gives the short files of
  // the runtime error tests.
  static std::string sized(std::string bytes, std::size_t size) {
    bytes.resize(size, '\xEE');
    return bytes;
  }

  // As the member owns the directory, each SmallBbs has its own, and tests that make one per case
  // cannot see the files of an earlier case.
  TempDir dir_;
};

// The five pages of the default BBS on a given day.
std::map<std::string, std::string> defaultPages(const Date& today) {
  return smallBoardPages(today, {.software = "Renegade 05-19"});
}

// It takes its argument by value, so the caller's list stays as it was. With it an expected list
// can be written in any order and still match outputEntries().
std::vector<std::string> sortedNames(std::vector<std::string> names) {
  std::sort(names.begin(), names.end());
  return names;
}

// --- Building the pages ----------------------------------------------------

TEST(WebtallyPages, AllBuildsTheFivePagesByteForByte) {
  SmallBbs bbs;
  // The date is taken before and after the run because the program reads the clock somewhere in
  // between.
  const Date before = utcToday();
  const RunResult r = bbs.run({"all"});
  const Date after = utcToday();

  EXPECT_EQ(r.status, 0);
  // A run that reaches its end closes with a blank and a line end after the last "done." line.
  // Runs that stop on a fatal error do not have it, so this also shows that the program got
  // through.
  EXPECT_EQ(r.out, kBanner + kAllDone + " \n");
  EXPECT_EQ(r.err, "");
  // outputEntries() is sorted, so kPageNames has to be in sorted order for this to hold. The
  // comparison also fails if a temporary file was left beside the pages.
  EXPECT_EQ(bbs.outputEntries(), std::vector<std::string>(std::begin(kPageNames), std::end(kPageNames)));

  // A run that passes midnight may show either date.
  const auto expectedBefore = defaultPages(before);
  // Both sets are built in full, since the ages may change at midnight along with the date line.
  const auto expectedAfter = defaultPages(after);
  for (const char* name : kPageNames) {
    SCOPED_TRACE(name);
    const std::string page = bbs.page(name);
    // The page is compared with the later day first. The second comparison is reached just when
    // that one fails, and its message then shows the difference from the earlier day. Each page
    // may match either day on its own, because midnight can fall between two pages.
    if (page != expectedAfter.at(name)) {
      EXPECT_EQ(page, expectedBefore.at(name));
    }
  }
}

TEST(WebtallyPages, EachWordBuildsOnlyItsOwnPage) {
  struct Case {
    std::vector<std::string> args;
    std::string console;
    std::vector<std::string> pages;
  };
  // Two rules are mixed in here: letter case does not matter, and words after the first are
  // ignored, so "USERS bbslist" builds the user list alone.
  const std::vector<Case> cases = {
      {{"users"}, kUsersDone, {"USR.htm"}},
      {{"Users"}, kUsersDone, {"USR.htm"}},
      {{"USERS", "bbslist"}, kUsersDone, {"USR.htm"}},
      {{"bbsList"}, kBbsListDone, {"BBSL.htm"}},
      {{"LASTCALL"}, kLastCallDone, {"LAST.htm"}},
      {{"nodelist"}, kNodeListDone, {"NODE.htm"}},
      {{"hIsToRy"}, kHistoryDone, {"HIST.htm"}},
      {{"All"}, kAllDone, {"BBSL.htm", "HIST.htm", "LAST.htm", "NODE.htm", "USR.htm"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    // Each case starts from an empty output directory. With a shared one, the pages of earlier
    // words would be counted for later ones.
    SmallBbs bbs;
    const RunResult r = bbs.run(c.args);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, kBanner + c.console + " \n");
    EXPECT_EQ(bbs.outputEntries(), c.pages);
  }
}

TEST(WebtallyPages, TemplateLinesAndListTagPlacement) {
  // With its length byte at 105 the text fills bytes 106 to 285, and the birth date starts at 293.
  // A longer text is possible, but from 188 characters on it would run into the date.
  const std::string z180(180, 'z');  // a location that stops short of the birth date
  // Ann and Bob, one row line each with the default row template.
  const std::string rows = "Ann:L1\r\nBob:" + z180 + "\r\n";
  struct Case {
    const char* name;
    std::string pageTemplate;
    std::string rowTemplate;
    std::string body;  // the page after its header line
  };
  // The short row gives one easily read line per user: "Ann:L1" and "Bob:" with the long location.
  const std::string row = "<!--username-->:<!--location-->";
  // A list tag is replaced by the rows with their line ends, and the page line then gets its own.
  // "[<!--liststats-->]" thus gives "[", two rows and "]", and a line with just the tag ends in an
  // empty line. In the colour case "|15|010" splits into |15, |01 and a plain "0", while |00, |B1
  // and "|7 " are no colour codes and stay.
  const std::vector<Case> cases = {
      {"text around the list tag", "[<!--liststats-->]", row, "[" + rows + "]\r\n"},
      {"a line feed alone is part of the line", "a\nb<!--bbsname-->\r\nc", row, "a\nbDark Realm\r\nc\r\n"},
      {"a carriage return alone ends a line", "p\rq\r\n", row, "p\r\nq\r\n"},
      {"Ctrl-Z ends the file", "x\r\ny\x1Az<!--liststats-->", row, "x\r\ny\r\n"},
      {"an empty page template gives one empty line", "", row, "\r\n"},
      {"a line that is just the list tag", "<!--liststats-->", row, rows + "\r\n"},
      {"a second tag on the line is kept", "<!--liststats--><!--liststats-->", row, rows + "<!--liststats-->\r\n"},
      {"the tag on two lines lists twice", "<!--liststats-->\r\n<!--liststats-->", row, rows + "\r\n" + rows + "\r\n"},
      {"long page lines are not cut", std::string(300, 'a') + "<!--bbsname--><!--liststats-->", row,
       std::string(300, 'a') + "Dark Realm" + rows + "\r\n"},
      {"long row lines are not cut", "<!--liststats-->", "<!--location--><!--location-->",
       "L1L1\r\n" + z180 + z180 + "\r\n\r\n"},
      {"an empty row template gives one empty line per record", "[<!--liststats-->]", "", "[\r\n\r\n]\r\n"},
      {"row template line ends", "<!--liststats-->", "1\n2\r3\r\n", "1\n2\r\n3\r\n1\n2\r\n3\r\n\r\n"},
      {"colour codes in row lines", "<!--liststats-->", "|01|00|B1|7 ||15|010",
       "<font color=#000099>|00|B1|7 |<font color=#FFFFFF><font color=#000099>0\r\n"
       "<font color=#000099>|00|B1|7 |<font color=#FFFFFF><font color=#000099>0\r\n\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SmallBbs bbs;
    // The list needs a record 0 in front of the two users, since the first record of this file is
    // not listed.
    bbs.files["BBS/DATA/USERS.DAT"] = fileOf<User>({
        {.name = "RECORD ZERO", .location = "zero"},
        {.name = "ANN", .location = "L1"},
        {.name = "BOB", .location = z180},
    });
    bbs.files["TPL/USR.hta"] = c.pageTemplate;
    bbs.files["TPL/USR.htt"] = c.rowTemplate;
    const RunResult r = bbs.run({"users"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, kBanner + kUsersDone + " \n");
    // Line ends count in this comparison, so a lone line feed where the page should have a
    // carriage return and a line feed is a failure.
    EXPECT_EQ(bbs.page("USR.htm"), kHeader + c.body);
  }
}

TEST(WebtallyPages, LastCallersWindowIsTakenBeforeHiddenCallsAreLeftOut) {
  struct Case {
    // The setting is a signed 16-bit number, so the cases include both of its ends, 32767 and
    // -32768.
    std::int16_t length;
    int hidden;  // index of the hidden call, or -1
    std::string listed;
  };
  // The calls are numbered 100 to 104. With length 3 and index 3 hidden, the window is 102, 103,
  // 104 and the list 102, 104. With length 1 and the last call hidden nothing is listed, as the
  // window does not reach back for another. A window longer than the file takes the whole file;
  // zero and negative lengths take nothing.
  const std::vector<Case> cases = {
      {3, 3, "102\r\n104\r\n"},
      {1, 4, ""},
      {1, -1, "104\r\n"},
      {5, -1, "100\r\n101\r\n102\r\n103\r\n104\r\n"},
      {10, 0, "101\r\n102\r\n103\r\n104\r\n"},
      {32767, -1, "100\r\n101\r\n102\r\n103\r\n104\r\n"},
      {0, -1, ""},
      {-1, -1, ""},
      {-32768, -1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("lastCallersLength " + std::to_string(c.length) + ", hidden " + std::to_string(c.hidden));
    SmallBbs bbs;
    bbs.settings.lastCallersLength = c.length;
    std::vector<Call> calls;
    for (int i = 0; i < 5; ++i) {
      // An index of -1 equals no i, so no call is hidden then.
      calls.push_back({.name = "CALLER", .number = 100 + i, .hidden = static_cast<std::uint8_t>(i == c.hidden)});
    }
    // A trailing partial record is never listed.
    bbs.files["BBS/DATA/LASTON.DAT"] = fileOf(calls) + std::string(60, 'J');
    bbs.files["TPL/LAST.hta"] = "[<!--liststats-->]";
    bbs.files["TPL/LAST.htt"] = "<!--callnum-->";
    const RunResult r = bbs.run({"lastcall"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(bbs.page("LAST.htm"), kHeader + "[" + c.listed + "]\r\n");
  }
}

// A stamp is one moment: its date is the day its shifted time falls on. A
// date alone (the user's last call) is a day as the board stored it.
TEST(WebtallyPages, StampsShiftTheirDateAndTimeByTheZoneButDatesAloneStay) {
  struct Case {
    const char* tz;  // nullptr: TZ unset
    std::string stamps;
    std::string nodeTime;
  };
  const std::vector<Case> cases = {
      {nullptr, "09-09-2001 @ 12:05am - 09-09-2001 @ 1:46am", "12:05am"},
      {"EST05", "09-08-2001 @ 7:05pm - 09-08-2001 @ 8:46pm", "7:05pm"},
      {"est05edt", "09-08-2001 @ 6:05pm - 09-08-2001 @ 7:46pm", "6:05pm"},
      {"BST11", "09-08-2001 @ 1:05pm - 09-08-2001 @ 2:46pm", "1:05pm"},
      {"EST-10", "09-09-2001 @ 10:05am - 09-09-2001 @ 11:46am", "10:05am"},
      {"CET-01", "09-09-2001 @ 1:05am - 09-09-2001 @ 2:46am", "1:05am"},
      {"EST5", "09-09-2001 @ 12:05am - 09-09-2001 @ 1:46am", "12:05am"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tz ? c.tz : "TZ unset");
    SmallBbs bbs;
    bbs.files["BBS/DATA/LASTON.DAT"] =
        fileOf<Call>({{.name = "ACE", .logon = kJustAfterMidnight, .logoff = kBillennium}});
    bbs.files["BBS/NODES/MULTNODE.DAT"] = fileOf<Node>({{.user = 1, .name = "ACE", .logon = kJustAfterMidnight}});
    bbs.files["BBS/DATA/USERS.DAT"] = fileOf<User>({{}, {.name = "ACE", .lastOnTime = kJustAfterMidnight}});
    // No "<!--lastupdate-->" here: today's date follows the zone's own rules.
    for (const char* prefix : {"LAST", "NODE", "USR"}) {
      bbs.files[std::string("TPL/") + prefix + ".hta"] = "<!--liststats-->";
    }
    bbs.files["TPL/LAST.htt"] = "<!--logontime--> - <!--logofftime-->";
    bbs.files["TPL/NODE.htt"] = "<!--logontime-->";
    bbs.files["TPL/USR.htt"] = "<!--laston-->";
    const RunResult r = c.tz ? bbs.run({"all"}, {{"TZ", c.tz}}) : bbs.run({"all"}, {}, {"TZ"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, kBanner + kAllDone + " \n");
    EXPECT_EQ(bbs.page("LAST.htm"), kHeader + c.stamps + "\r\n\r\n");
    EXPECT_EQ(bbs.page("NODE.htm"), kHeader + c.nodeTime + "\r\n\r\n");
    EXPECT_EQ(bbs.page("USR.htm"), kHeader + "09-09-2001\r\n\r\n");
  }
}

// The same stored text is put into a row and into a line of the page template, because the two
// places treat colour codes differently while both encode the markup characters.
TEST(WebtallyPages, TextFromBbsFilesIsHtmlEncoded) {
  struct Case {
    const char* name;
    std::string stored;
    std::string inRow;       // in a row, where colour codes are converted
    std::string inPageLine;  // in a page-template line, where they are not
  };
  // Bytes outside plain ASCII become numbered characters of their code page 437 glyphs: 0x01 gives
  // &#9786; and 0x81 gives &#252;. In the colour case the "&" is encoded but the font tag made
  // from |12 is not, so the stored text must not be encoded again after the tag is in. A stored
  // "<!--sysopname-->" loses its angle brackets and can no longer be taken for a tag.
  const std::vector<Case> cases = {
      {"script", "<script>alert('x')</script>", "&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt;",
       "&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt;"},
      {"markup characters", "a&b \"q\" <i>", "a&amp;b &quot;q&quot; &lt;i&gt;", "a&amp;b &quot;q&quot; &lt;i&gt;"},
      {"code page 437 glyphs", "\x01\x7F\x81\xDA\xFF", "&#9786;&#8962;&#252;&#9484;&#160;",
       "&#9786;&#8962;&#252;&#9484;&#160;"},
      {"escape character", "\x1B[31mred", "&#8592;[31mred", "&#8592;[31mred"},
      {"NUL is left out", std::string("a\0b", 3), "ab", "ab"},
      {"a later tag in the value is not filled", "<!--birthdate--><!--sysopname-->",
       "&lt;!--birthdate--&gt;&lt;!--sysopname--&gt;", "&lt;!--birthdate--&gt;&lt;!--sysopname--&gt;"},
      {"colour codes still work", "|12Hot & cold", "<font color=#FF0000>Hot &amp; cold", "|12Hot &amp; cold"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SmallBbs bbs;
    // The BBS name supplies the page line and the user's location the row, so one run checks both.
    bbs.system.bbsName = c.stored;
    bbs.files["BBS/DATA/USERS.DAT"] = fileOf<User>({{}, {.name = "ANN", .location = c.stored}});
    // Template text itself is written as it stands.
    bbs.files["TPL/USR.hta"] = "<h1 title=\"&amp;\"><!--bbsname--></h1><!--liststats-->";
    bbs.files["TPL/USR.htt"] = "<td class='x'><!--location--></td>";
    const RunResult r = bbs.run({"users"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(bbs.page("USR.htm"),
              kHeader + "<h1 title=\"&amp;\">" + c.inPageLine + "</h1><td class='x'>" + c.inRow + "</td>\r\n\r\n");
  }
}

TEST(WebtallyPages, TextFieldIsCutAtTheEndOfItsRecord) {
  SmallBbs bbs;
  // Node 1's description claims 255 characters where only 120 are left in
  // its record; node 2 right after it is all "Z", so reading on into the
  // next record would show.
  const std::string first =
      Record(kY2kNode.size)
          .u16(kY2kNode.nodeUser, 1)
          .raw(kY2kNode.description + 1, std::string(kY2kNode.size - kY2kNode.description - 1, 'B'))
          .u8(kY2kNode.description, 255)
          .bytes();
  bbs.files["BBS/NODES/MULTNODE.DAT"] = first + std::string(kY2kNode.size, 'Z');
  bbs.files["TPL/NODE.hta"] = "<!--liststats-->";
  bbs.files["TPL/NODE.htt"] = "<!--nodenum-->:<!--userdesc-->";
  const RunResult r = bbs.run({"nodelist"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(bbs.page("NODE.htm"),
            kHeader + "1:" + std::string(120, 'B') + "\r\n2:" + std::string(90, 'Z') + "\r\n\r\n");
}

// --- Finding files ---------------------------------------------------------

TEST(WebtallyFiles, NamesMatchExactlyFirstThenIgnoringCase) {
  SmallBbs bbs;
  if (namesIgnoreCase(bbs.root())) {
    GTEST_SKIP() << "the file system keeps one file per name whatever its case, so no spelling can compete";
  }
  bbs.files.clear();
  bbs.directories = {"www"};
  bbs.settings.renegadePath = "BBS\\";
  bbs.system.dataPath = "BBS\\DATA\\";
  // The program asks for "webtally.cfg", "renegade.dat" and "USR.hta". Each
  // also exists in a spelling that sorts before it; the exact one must win.
  bbs.files["WEBTALLY.CFG"] = "too short to be read";
  bbs.systemFile = "bbs/renegade.dat";
  System decoy;
  decoy.bbsName = "Wrong Record";
  bbs.files["bbs/RENEGADE.DAT"] = bytesOf(Layout::y2k, decoy);
  bbs.files["tpl/USR.hta"] = "<!--bbsname-->:<!--liststats-->";
  bbs.files["tpl/USR.HTA"] = "wrong template<!--liststats-->";
  // Only other spellings exist: they are found ignoring case.
  bbs.files["bbs/Data/users.dat"] = fileOf<User>({{}, {.name = "ANY CASE"}});
  bbs.files["tpl/usr.HTT"] = "<!--username-->";
  // An existing page in another spelling is replaced in place.
  bbs.files["www/usr.HTM"] = "old page";

  const RunResult r = bbs.run({"users"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, kBanner + kUsersDone + " \n");
  // A name found in another letter case is no problem: nothing to hint at.
  EXPECT_EQ(r.err, "");
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(bbs.root() / "www"))
    names.push_back(entry.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"usr.HTM"});
  EXPECT_EQ(readFile(bbs.root() / "www" / "usr.HTM"), kHeader + "Dark Realm:Any Case\r\n\r\n");
}

TEST(WebtallyFiles, DriveLetterMapsToItsDirectory) {
  SmallBbs bbs;
  bbs.settings.renegadePath = "C:\\RG\\";
  bbs.systemFile = "cdrive/RG/RENEGADE.DAT";
  // The path has a small drive letter and small directory names, while the files lie under
  // RG/DATA. It therefore tests the mapped drive and the search ignoring case together.
  bbs.system.dataPath = "c:\\rg\\data\\";
  // The copy in the usual place is taken away so that the list cannot come from there.
  bbs.files.erase("BBS/DATA/USERS.DAT");
  bbs.files["cdrive/RG/DATA/USERS.DAT"] = fileOf<User>({{}, {.name = "ON DRIVE C"}});
  bbs.files["TPL/USR.hta"] = "<!--liststats-->";
  bbs.files["TPL/USR.htt"] = "<!--username-->";

  const RunResult mapped = bbs.run({"users"}, {{"WEBTALLY_DRIVE_C", (bbs.root() / "cdrive").string()}});
  EXPECT_EQ(mapped.status, 0);
  EXPECT_EQ(mapped.out, kBanner + kUsersDone + " \n");
  EXPECT_EQ(bbs.page("USR.htm"), kHeader + "On Drive C\r\n\r\n");

  // Unmapped, the drive is nowhere, or on Windows the system's own drive C.
  const RunResult unmapped = bbs.run({"users"});
  EXPECT_EQ(unmapped.status, 255);
  EXPECT_EQ(unmapped.out, kBanner);
  EXPECT_EQ(
      unmapped.err,
      fatal("can't find C:\\RG\\RENEGADE.DAT!",
            drivesAreNative() ? systemHint("C:\\RG\\RENEGADE.DAT")
                              : "drive C: is not mapped: set WEBTALLY_DRIVE_C to the directory that holds drive C"));
}

TEST(WebtallyFiles, ANameHoldingANulByteIsNeverFound) {
  // The system reads a name only up to a NUL: with the templates and the
  // pages side by side, such a prefix would make USERS.DAT the template and
  // then put the page in its place.
  struct Case {
    const char* name;
    std::string Settings::*prefix;
    const char* word;
    std::string progress;
    const char* named;  // the data file the prefix leads to
  };
  const std::vector<Case> cases = {
      {"user list", &Settings::userPrefix, "users", "generating userlist... ", "USERS.DAT"},
      {"history", &Settings::historyPrefix, "history", "generating bbs history... ", "HISTORY.DAT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SmallBbs bbs;
    bbs.settings.*c.prefix = std::string("..\\BBS\\DATA\\") + c.named + '\0';
    const std::string data = bbs.files.at(std::string("BBS/DATA/") + c.named);
    const RunResult r = bbs.run({c.word});
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.out, lineEnded(kBanner + c.progress));
    const std::string start = std::string("can't find TPL\\..\\BBS\\DATA\\") + c.named;
    EXPECT_EQ(r.err.substr(0, start.size()), start) << r.err;
    EXPECT_EQ(readFile(bbs.root() / "BBS" / "DATA" / c.named), data);
    EXPECT_EQ(bbs.outputEntries(), std::vector<std::string>{});
  }
}

// A page or feed file that comes out as the file already there leaves that
// file alone (the same file, its time unchanged), so a run every minute
// writes only what changed; a changed record replaces its page alone.
TEST(WebtallyFiles, UnchangedPagesAndFeedAreLeftAsTheyAre) {
  SmallBbs bbs;
  bbs.files["TPL/INDEX.hta"] = "<p><!--bbsname--> <!--onlinenow--></p>\r\n";
  const Date today = utcToday();
  ASSERT_EQ(bbs.run({"all"}).status, 0);
  ASSERT_EQ(bbs.run({"json"}).status, 0);
  const std::vector<std::string> names = bbs.outputEntries();
  ASSERT_EQ(names, sortedNames({"BBSL.htm", "HIST.htm", "LAST.htm", "NODE.htm", "USR.htm", "INDEX.htm", "board.json",
                                "users.json"}));

  // Each file's identity and a time well in the past, which a replacement
  // would not keep.
  struct Kept {
    std::uint64_t index;
    fs::file_time_type time;
  };
  std::map<std::string, Kept> before;
  for (const std::string& name : names) {
    const fs::path path = bbs.root() / "WWW" / name;
    fs::last_write_time(path, fs::last_write_time(path) - std::chrono::hours(48));
    before[name] = {fileIndexOf(path), fs::last_write_time(path)};
  }
  const auto replaced = [&] {
    std::vector<std::string> changed;
    for (const std::string& name : names) {
      const fs::path path = bbs.root() / "WWW" / name;
      const bool sameFile = fileIndexOf(path) == before[name].index;
      const bool sameTime = fs::last_write_time(path) == before[name].time;
      EXPECT_EQ(sameFile, sameTime) << name;
      if (!sameFile || !sameTime) changed.push_back(name);
    }
    return changed;
  };

  const RunResult again = bbs.run({"all"});
  EXPECT_EQ(again.out, kBanner + kAllDone + "generating index page... done.\n \n");
  EXPECT_EQ(bbs.run({"json"}).status, 0);
  if (utcToday() != today) GTEST_SKIP() << "the date changed during the test, and with it every page";
  EXPECT_EQ(replaced(), std::vector<std::string>{});
  EXPECT_EQ(bbs.outputEntries(), names);  // no temporary file left

  // A call's speed changes: its page and the feed that lists it.
  std::string& calls = bbs.files["BBS/DATA/LASTON.DAT"];
  calls[2 * call::size + call::callSpeed] = 0x7F;
  ASSERT_EQ(bbs.run({"all"}).status, 0);
  ASSERT_EQ(bbs.run({"json"}).status, 0);
  EXPECT_EQ(replaced(), (std::vector<std::string>{"LAST.htm", "board.json"}));
}

// INDEX.htm is built by "all" where the template directory holds INDEX.hta:
// the page-wide tags, the two that only the run knows among them, and a
// list of the last callers where INDEX.htt is there too.
TEST(WebtallyPages, IndexPageFromItsTemplate) {
  const std::string page =
      "<p><!--bbsname--> <!--onlinenow--> on, at <!--lastupdatetime--></p>\r\n<ul><!--liststats--></ul>\r\n";
  struct Case {
    const char* name;
    std::map<std::string, std::string> templates;
    std::string index;  // empty: no INDEX.htm
  };
  // Of the default nodes three have a caller (the empty and the invisible
  // ones do not count); of the last three calls one is hidden.
  const Case cases[] = {
      {"no INDEX.hta", {{"TPL/INDEX.htt", "<li><!--username-->"}}, ""},
      {"INDEX.hta alone", {{"TPL/INDEX.hta", page}}, "<p>Dark Realm 3 on, at {now}</p>\r\n<ul></ul>\r\n"},
      {"with INDEX.htt",
       {{"TPL/INDEX.hta", page}, {"TPL/INDEX.htt", "<li><!--username--> <!--callnum--> <!--totalcalls-->"}},
       "<p>Dark Realm 3 on, at {now}</p>\r\n<ul><li>Ace Rimmer 1001 <!--totalcalls-->\r\n"
       "<li>Bob -1 <!--totalcalls-->\r\n</ul>\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SmallBbs bbs;
    for (const auto& [path, bytes] : c.templates) bbs.files[path] = bytes;
    const RunResult r = bbs.run({"all"});
    EXPECT_EQ(r.status, 0);
    if (c.index.empty()) {
      EXPECT_EQ(r.out, kBanner + kAllDone + " \n");
      EXPECT_FALSE(fs::exists(bbs.root() / "WWW" / "INDEX.htm"));
      continue;
    }
    EXPECT_EQ(r.out, kBanner + kAllDone + "generating index page... done.\n \n");
    // The run's moment, in the stamp style: "MM-DD-YYYY @ h:mmam".
    const std::string index = bbs.page("INDEX.htm");
    const std::regex now(R"(\d\d-\d\d-\d{4} @ \d{1,2}:\d\d[ap]m)");
    std::smatch found;
    ASSERT_TRUE(std::regex_search(index, found, now)) << index;
    std::string expected = kHeader + c.index;
    expected.replace(expected.find("{now}"), 5, found.str());
    EXPECT_EQ(index, expected);
  }
}

TEST(WebtallyFiles, APageThatIsOneOfTheRunsInputsIsNotWritten) {
  // However a page comes to be one of the files the run reads, by a link
  // in the output directory or a system that takes two names for one, the
  // run stops before that file is lost.
  struct Case {
    const char* name;
    const char* page;
    const char* input;  // from the root
    bool hardLink;      // else a symbolic link
    std::vector<std::string> args;
    std::string console;  // after the banner
    std::string err;
  };
  const auto refused = [](const std::string& page, const std::string& input) {
    return fatal("won't write WWW\\" + page + ": it is the same file as " + input + "!");
  };
  const std::vector<Case> cases = {
      {"the data file",
       "USR.htm",
       "BBS/DATA/USERS.DAT",
       true,
       {"users"},
       "generating userlist... ",
       refused("USR.htm", "BBS\\DATA\\USERS.DAT")},
      {"the page template",
       "USR.htm",
       "TPL/USR.hta",
       false,
       {"users"},
       "generating userlist... ",
       refused("USR.htm", "TPL\\USR.hta")},
      {"the settings file",
       "BBSL.htm",
       "webtally.cfg",
       true,
       {"bbslist"},
       "generating bbslist... ",
       refused("BBSL.htm", "webtally.cfg")},
      {"the system record",
       "NODE.htm",
       "BBS/RENEGADE.DAT",
       false,
       {"nodelist"},
       "generating node listing... ",
       refused("NODE.htm", "BBS\\renegade.dat")},
      {"another page's row template",
       "HIST.htm",
       "TPL/USR.htt",
       true,
       {"all"},
       kUsersDone + kBbsListDone + kLastCallDone + kNodeListDone + "generating bbs history... ",
       refused("HIST.htm", "TPL\\USR.htt")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SmallBbs bbs;
    bbs.write();
    // Where no symbolic link can be made, the hard links still show it.
    if (!c.hardLink && posixFilesMissing()) continue;
    const std::string before = readFile(bbs.root() / c.input);
    if (c.hardLink) {
      fs::create_hard_link(bbs.root() / c.input, bbs.root() / "WWW" / c.page);
    } else {
      fs::create_symlink(fs::path("..") / c.input, bbs.root() / "WWW" / c.page);
    }
    const RunResult r = bbs.run(c.args);
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.out, lineEnded(kBanner + c.console));
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(readFile(bbs.root() / c.input), before);
  }
}

TEST(WebtallyFiles, CheckSaysAPageWouldBeBuiltExactlyWhenTheRunBuildsIt) {
  // Each way a page's file can stand in the way of its write, for every
  // page: "check" must answer 1 where the run fails, and 0 where it works.
  struct Kind {
    const char* word;
    std::string Settings::*prefix;
  };
  const std::vector<Kind> kinds = {{"users", &Settings::userPrefix},
                                   {"bbslist", &Settings::bbsListPrefix},
                                   {"lastcall", &Settings::lastCallersPrefix},
                                   {"nodelist", &Settings::nodeListPrefix},
                                   {"history", &Settings::historyPrefix}};
  // Makes the board broken for the page of `prefix`; false where this
  // system cannot make it so.
  using Break = std::function<bool(SmallBbs&, std::string Settings::*prefix)>;
  const auto page = [](SmallBbs& b, std::string Settings::*prefix) {
    return b.root() / "WWW" / (b.settings.*prefix + ".htm");
  };
  const auto chattr = [](const fs::path& path, const char* flag) {
    if (posixFilesMissing()) return false;
    return runBinary("/bin/sh", {"-c", std::string("chattr ") + flag + " \"$0\" 2>/dev/null", path.string()},
                     path.parent_path().string())
               .status == 0;
  };
  struct Condition {
    const char* name;
    Break make;
    bool broken;
  };
  const std::vector<Condition> conditions = {
      {"nothing in the way", [](SmallBbs&, std::string Settings::*) { return true; }, false},
      {"a symbolic link to USERS.DAT",
       [&](SmallBbs& b, std::string Settings::*prefix) {
         if (posixFilesMissing()) return false;
         fs::create_symlink(fs::path("..") / "BBS" / "DATA" / "USERS.DAT", page(b, prefix));
         return true;
       },
       true},
      {"a directory in its place",
       [&](SmallBbs& b, std::string Settings::*prefix) { return fs::create_directory(page(b, prefix)); }, true},
      {"a hard link to webtally.cfg",
       [&](SmallBbs& b, std::string Settings::*prefix) {
         fs::create_hard_link(b.root() / "webtally.cfg", page(b, prefix));
         return true;
       },
       true},
      {"a prefix whose subdirectory is missing",
       [](SmallBbs& b, std::string Settings::*prefix) {
         const std::string name = b.settings.*prefix;
         for (const char* extension : {".hta", ".htt"}) {
           b.files["TPL/sub/" + name + extension] = b.files.at("TPL/" + name + extension);
         }
         b.settings.*prefix = "sub\\" + name;
         b.write();
         return true;
       },
       true},
      {"an immutable page",
       [&](SmallBbs& b, std::string Settings::*prefix) {
         writeFile(page(b, prefix), "old");
         return chattr(page(b, prefix), "+i");
       },
       true},
  };
  for (const Condition& condition : conditions) {
    for (const Kind& kind : kinds) {
      SCOPED_TRACE(std::string(condition.name) + ", " + kind.word);
      SmallBbs bbs;
      // Templates "check" finds nothing wrong in: only the page's file is
      // in question.
      for (const auto& other : kinds) {
        bbs.files["TPL/" + bbs.settings.*other.prefix + ".hta"] = "<html><!--liststats--></html>\r\n";
        bbs.files["TPL/" + bbs.settings.*other.prefix + ".htt"] = "<p>\r\n";
      }
      bbs.write();
      if (!condition.make(bbs, kind.prefix)) continue;
      const RunResult check = bbs.run({"check"});
      const RunResult run = bbs.run({kind.word});
      chattr(page(bbs, kind.prefix), "-i");
      EXPECT_EQ(run.status != 0, condition.broken) << run.out << run.err;
      EXPECT_EQ(check.status, run.status == 0 ? 0 : 1) << check.out << check.err << run.err;
    }
  }
}

// A SmallBbs whose templates "check" finds nothing wrong in, the front
// page's among them: only the files the run writes are in question.
void useCleanTemplates(SmallBbs& bbs) {
  for (const std::string* prefix :
       {&bbs.settings.userPrefix, &bbs.settings.bbsListPrefix, &bbs.settings.lastCallersPrefix,
        &bbs.settings.nodeListPrefix, &bbs.settings.historyPrefix}) {
    bbs.files["TPL/" + *prefix + ".hta"] = "<html><!--liststats--></html>\r\n";
    bbs.files["TPL/" + *prefix + ".htt"] = "<p>\r\n";
  }
  bbs.files["TPL/INDEX.hta"] = "<html><!--bbsname--></html>\r\n";
}

TEST(WebtallyFiles, CheckRefusesTheFrontPageAndTheFeedWhereTheRunDoes) {
  struct Target {
    const char* file;  // in WWW
    const char* word;  // the run that writes it
  };
  const std::vector<Target> targets = {{"INDEX.htm", "all"}, {"board.json", "json"}, {"users.json", "json"}};
  struct Condition {
    const char* name;
    const char* input;  // hard-linked in the file's place; nullptr for a directory
    bool broken;
  };
  const std::vector<Condition> conditions = {
      {"nothing in the way", "", false},           {"a directory in its place", nullptr, true},
      {"the settings file", "webtally.cfg", true}, {"a data file", "BBS/DATA/USERS.DAT", true},
      {"a template", "TPL/USR.htt", true},
  };
  for (const Target& target : targets) {
    for (const Condition& condition : conditions) {
      SCOPED_TRACE(std::string(target.file) + ", " + condition.name);
      SmallBbs bbs;
      useCleanTemplates(bbs);
      bbs.write();
      const fs::path file = bbs.root() / "WWW" / target.file;
      std::string before;
      if (condition.input == nullptr) {
        fs::create_directory(file);
      } else if (*condition.input != '\0') {
        fs::create_hard_link(bbs.root() / condition.input, file);
        before = readFile(bbs.root() / condition.input);
      }
      const RunResult check = bbs.run({"check"});
      const RunResult run = bbs.run({target.word});
      EXPECT_EQ(run.status != 0, condition.broken) << run.out << run.err;
      EXPECT_EQ(check.status, condition.broken ? 1 : 0) << check.out << check.err;
      if (condition.broken) {
        EXPECT_NE(check.err.find(std::string("WWW\\") + target.file), std::string::npos) << check.err;
      }
      if (condition.input != nullptr && *condition.input != '\0') {
        EXPECT_EQ(readFile(bbs.root() / condition.input), before);
      }
    }
  }
}

TEST(WebtallyFiles, TwoPagesOfOneFileAreAProblemForCheckAndTheRun) {
  // The user list under the front page's name (in another letter case,
  // which names the same file), and two lists under one prefix.
  struct Case {
    const char* name;
    std::string Settings::*prefix;
    const char* value;
    const char* word;
    std::string refusal;
  };
  const std::vector<Case> cases = {
      {"the user list as the front page", &Settings::userPrefix, "index", "users",
       "won't write WWW\\index.htm: the users page and the front page would both be this one file! \n"},
      {"two lists under one prefix", &Settings::historyPrefix, "USR", "all",
       "won't write WWW\\USR.htm: the users page and the history page would both be this one file! \n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SmallBbs bbs;
    useCleanTemplates(bbs);
    bbs.settings.*c.prefix = c.value;
    bbs.files["TPL/index.hta"] = "<html><!--bbsname--></html>\r\n";
    bbs.files["TPL/index.htt"] = "<p>\r\n";
    bbs.files.erase("TPL/INDEX.hta");
    const RunResult check = bbs.run({"check"});
    const RunResult run = bbs.run({c.word});
    EXPECT_EQ(check.status, 1) << check.out << check.err;
    EXPECT_NE(check.err.find("problem: " + c.refusal.substr(0, c.refusal.size() - 2) + "\n"), std::string::npos)
        << check.err;
    EXPECT_EQ(run.status, 255) << run.out << run.err;
    EXPECT_EQ(run.err, c.refusal + "  give each page a prefix of its own in webtally.cfg (webtally config)\n\n");
    // Neither page was written over the other.
    EXPECT_EQ(bbs.outputEntries(), std::vector<std::string>{});
  }
}

TEST(WebtallyFiles, ADataFileThatIsADirectoryIsAProblemNotAnEmptyBoard) {
  struct Case {
    const char* path;  // from the root
    const char* word;
    std::string console;  // after the banner
    int status;
    std::string err;  // "{root}" for the run's directory
  };
  const auto unreadable = [](const std::string& dos, const std::string& host, const std::string& end) {
    return "can't read " + dos + " (a directory, not the board's file)" + end + "\n  {root}/" + host +
           ": move the directory out of the way, and copy the board's file there\n";
  };
  const std::vector<Case> cases = {
      {"BBS/DATA/LASTON.DAT", "lastcall", "generating last callers... \n \n", 0,
       unreadable("BBS\\DATA\\LASTON.DAT", "BBS/DATA/LASTON.DAT", ", skipping...")},
      {"BBS/NODES/MULTNODE.DAT", "nodelist", "generating node listing... \n \n", 0,
       unreadable("BBS\\NODES\\MULTNODE.DAT", "BBS/NODES/MULTNODE.DAT", ", skipping...")},
      {"BBS/DATA/HISTORY.DAT", "history", "generating bbs history... ", 255,
       unreadable("BBS\\DATA\\HISTORY.DAT", "BBS/DATA/HISTORY.DAT", "! ") + "\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    SmallBbs bbs;
    bbs.files.erase(c.path);
    bbs.directories.push_back(c.path);
    const RunResult r = bbs.run({c.word});
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, lineEnded(kBanner + c.console));
    EXPECT_EQ(r.err, rooted(c.err, bbs.root()));
    const RunResult check = bbs.run({"check"});
    EXPECT_EQ(check.status, 1);
    EXPECT_NE(check.err.find("problem: " + c.err.substr(0, c.err.find(')') + 1) + "\n"), std::string::npos)
        << check.err;
  }
}

TEST(WebtallyFiles, AnInputThatIsNoRegularFileIsMissing) {
  if (const auto missing = posixFilesMissing()) GTEST_SKIP() << *missing;
  // A FIFO would hold the run until someone wrote to it, and /dev/null
  // would pass for an empty file: each is reported at once as the missing
  // file it stands in for.
  struct Case {
    const char* path;  // from the root
    bool fifo;         // else a link to /dev/null
    const char* word;
    std::string console;  // after the banner
    std::string err;      // "{root}" for the run's directory
    int status;
  };
  const std::vector<Case> cases = {
      {"webtally.cfg", true, "users", "", fatal("can't find webtally.cfg!", settingsHint("{root}/webtally.cfg")), 255},
      {"BBS/RENEGADE.DAT", true, "users", "",
       fatal("can't find BBS\\RENEGADE.DAT!", systemHint("{root}/BBS/RENEGADE.DAT")), 255},
      {"TPL/USR.hta", true, "users", "generating userlist... ",
       fatal("can't find TPL\\USR.hta!", templateHint("{root}/TPL/USR.hta")), 255},
      {"TPL/USR.htt", false, "users", "generating userlist... ",
       fatal("can't find TPL\\USR.htt!", templateHint("{root}/TPL/USR.htt")), 255},
      {"BBS/DATA/USERS.DAT", true, "users", "generating userlist... \n \n",
       skipped("can't find BBS\\DATA\\users.dat, skipping...", dataHint("{root}/BBS/DATA/USERS.DAT")), 0},
      {"BBS/DATA/HISTORY.DAT", false, "history", "generating bbs history... ",
       fatal("can't find history.dat!", dataHint("{root}/BBS/DATA/HISTORY.DAT")), 255},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    SmallBbs bbs;
    bbs.timeLimitSeconds = 10;
    if (std::string(c.path) == bbs.settingsFile) bbs.settingsFile.clear();
    if (std::string(c.path) == bbs.systemFile) bbs.systemFile.clear();
    bbs.files.erase(c.path);
    bbs.write();
    if (c.fifo) {
      makeFifo(bbs.root() / c.path);
    } else {
      fs::create_symlink("/dev/null", bbs.root() / c.path);
    }
    const RunResult r = bbs.run({c.word});
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, lineEnded(kBanner + c.console));
    EXPECT_EQ(r.err, rooted(c.err, bbs.root()));
    EXPECT_EQ(bbs.outputEntries(), std::vector<std::string>{});
  }
}

// --- Errors ----------------------------------------------------------------

TEST(WebtallyErrors, UsageForNoWordOrAnUnknownOne) {
  // Asked for, the usage text is the run's answer; for a word the program
  // does not know it is a usage error, on standard error with status 2.
  // The problem names the word, and the word it was likely meant to be.
  struct Case {
    std::vector<std::string> args;
    bool asked;
    std::string problem = "";
  };
  const std::vector<Case> cases = {
      {{}, true},
      {{"--help"}, true},
      {{"-h"}, true},
      {{"-H"}, true},
      {{""}, false, "unknown word \"\""},
      {{"usres"}, false, "unknown word \"usres\" (did you mean users?)"},
      {{"users2"}, false, "unknown word \"users2\" (did you mean users?)"},
      {{"fuckvosk"}, false, "unknown word \"fuckvosk\""},
      {{"all!"}, false, "unknown word \"all!\" (did you mean all?)"},
      {{"--helpme"}, false, "unknown word \"--helpme\" (did you mean --help?)"},
      {{"HISTROY", "users"}, false, "unknown word \"HISTROY\" (did you mean history?)"},
      // The word as typed: UTF-8 as it is, a control character escaped.
      {{"\xc3\xa9users"}, false, "unknown word \"\xc3\xa9users\" (did you mean users?)"},
      {{"a\tb"}, false, "unknown word \"a\\tb\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    SmallBbs bbs;
    const RunResult r = bbs.run(c.args);
    EXPECT_EQ(r.status, c.asked ? 0 : 2);
    EXPECT_EQ(r.out, kBanner + (c.asked ? kUsage : ""));
    EXPECT_EQ(r.err, c.asked ? "" : c.problem + "\n" + kUsage);
    EXPECT_EQ(bbs.outputEntries(), std::vector<std::string>{});
  }
}

TEST(WebtallyErrors, UsageAndVersionReadNoFile) {
  // In a directory with no webtally.cfg: none of these reads a file, so
  // none of them meets that problem.
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string out;
    std::string err;
  };
  const std::vector<Case> cases = {
      {{}, 0, kBanner + kUsage, ""},
      {{"--help"}, 0, kBanner + kUsage, ""},
      {{"-h"}, 0, kBanner + kUsage, ""},
      {{"--version"}, 0, std::string("webtally ") + webtally::kVersionText + "\n", ""},
      {{"--VERSION", "users"}, 0, std::string("webtally ") + webtally::kVersionText + "\n", ""},
      {{"al"}, 2, kBanner, "unknown word \"al\" (did you mean all?)\n" + kUsage},
      {{"--verbose"}, 2, kBanner, "unknown word \"--verbose\"\n" + kUsage},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    TempDir empty;
    const RunResult r = runBinary(WEBTALLY_BINARY, c.args, empty.path().string(), {}, {"CLICOLOR_FORCE"});
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
    EXPECT_TRUE(fs::is_empty(empty.path()));
  }
}

TEST(WebtallyErrors, HintsNameTheMappedPathOrTheUnmappedDrive) {
  // A board on drive C: behind WEBTALLY_DRIVE_C: each hint names where on
  // this machine the file was looked for, or says how to map the drive.
  struct Case {
    const char* name;
    std::function<void(SmallBbs&)> change;
    bool mapped;
    std::vector<std::string> args;
    int status;
    std::string out;  // after the banner
    std::string err;  // "{root}" for the run's directory
  };
  // On Windows an unmapped drive C is the system's own.
  const std::string unmapped = drivesAreNative()
                                   ? outputHint("C:\\WWW")
                                   : "drive C: is not mapped: set WEBTALLY_DRIVE_C to the directory that holds drive C";
  const std::vector<Case> cases = {
      {"system record missing on the mapped drive",
       [](SmallBbs& b) { b.systemFile.clear(); },
       true,
       {"users"},
       255,
       "",
       fatal("can't find C:\\RG\\RENEGADE.DAT!", systemHint("{root}/cdrive/RG/RENEGADE.DAT"))},
      {"a data file missing on the mapped drive",
       [](SmallBbs& b) {
         b.files.erase("cdrive/RG/DATA/USERS.DAT");
         b.directories.push_back("cdrive/RG/DATA");
       },
       true,
       {"users"},
       0,
       "generating userlist... \n \n",
       skipped("can't find C:\\RG\\DATA\\users.dat, skipping...", driveDataHint("{root}/cdrive/RG/DATA/USERS.DAT"))},
      {"a data directory found neither on the mapped drive nor below RENEGADE.DAT's",
       [](SmallBbs& b) { b.system.dataPath = "C:\\RG\\FILES\\"; },
       true,
       {"users"},
       0,
       "generating userlist... \n \n",
       skipped("can't find C:\\RG\\FILES\\users.dat, skipping...",
               "the directory C:\\RG\\FILES\\ was found neither as stored ({root}/cdrive/RG/FILES does not exist) "
               "nor below {root}/cdrive/RG: set WEBTALLY_DRIVE_C to the directory that holds drive C:, or copy the "
               "directory below RENEGADE.DAT's")},
      {"a template missing on the mapped drive",
       [](SmallBbs& b) { b.files.erase("cdrive/TPL/USR.htt"); },
       true,
       {"users"},
       255,
       "generating userlist... ",
       fatal("can't find C:\\TPL\\USR.htt!", templateHint("{root}/cdrive/TPL/USR.htt"))},
      {"output directory missing on the mapped drive",
       [](SmallBbs& b) { b.directories.clear(); },
       true,
       {"all"},
       255,
       "",
       fatal("stats output directory doesn't exist!", outputHint("{root}/cdrive/WWW"))},
      {"output directory on an unmapped drive",
       [](SmallBbs& b) {
         b.settings.renegadePath = "BBS\\";
         b.systemFile = "BBS/RENEGADE.DAT";
       },
       false,
       {"users"},
       255,
       "",
       fatal("stats output directory doesn't exist!", unmapped)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SmallBbs bbs;
    bbs.settings.renegadePath = "C:\\RG\\";
    bbs.settings.outputPath = "C:\\WWW\\";
    bbs.settings.templatePath = "C:\\TPL\\";
    bbs.directories = {"cdrive/WWW"};
    bbs.systemFile = "cdrive/RG/RENEGADE.DAT";
    bbs.system.dataPath = "C:\\RG\\DATA\\";
    bbs.files.erase("BBS/DATA/USERS.DAT");
    bbs.files["cdrive/RG/DATA/USERS.DAT"] = fileOf<User>({{}, {.name = "ON DRIVE C"}});
    bbs.files["cdrive/TPL/USR.hta"] = "<!--liststats-->";
    bbs.files["cdrive/TPL/USR.htt"] = "<!--username-->";
    c.change(bbs);
    std::map<std::string, std::string> env;
    if (c.mapped) env["WEBTALLY_DRIVE_C"] = (bbs.root() / "cdrive").string();
    const RunResult r = bbs.run(c.args, env);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, lineEnded(kBanner + c.out));
    EXPECT_EQ(r.err, rooted(c.err, bbs.root()));
  }
}

TEST(WebtallyErrors, TheSuggestedMkdirMakesThatDirectoryAndDoesNothingElse) {
  if (const auto missing = posixFilesMissing()) GTEST_SKIP() << *missing;
  // The hint's command, pasted at the shell, must make exactly the missing
  // directory, whatever quotes and shell words its name holds.
  const std::vector<std::string> names = {"Bob's BBS", "W'; echo PWNED; '", "''", "it's \"quoted\"",
                                          "$(echo PWNED)`id`"};
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    SmallBbs bbs;
    bbs.directories.clear();
    bbs.settings.outputPath = name + "/";
    const RunResult r = bbs.run({"users"});
    ASSERT_EQ(r.status, 255) << r.err;
    const std::string lead = ": create it with ", tail = ", or set the output directory";
    const auto start = r.err.find(lead);
    const auto end = r.err.find(tail);
    ASSERT_TRUE(start != std::string::npos && end != std::string::npos && end > start) << r.err;
    const std::string command = r.err.substr(start + lead.size(), end - start - lead.size());
    const RunResult pasted = runBinary("/bin/sh", {"-c", command}, bbs.root().string());
    EXPECT_EQ(pasted.status, 0) << command << pasted.err;
    EXPECT_EQ(pasted.out, "") << command;
    EXPECT_TRUE(fs::is_directory(bbs.root() / name)) << command;
    std::vector<std::string> made;
    for (const auto& entry : fs::directory_iterator(bbs.root())) {
      if (entry.is_directory()) made.push_back(entry.path().filename().string());
    }
    std::vector<std::string> expected = {"BBS", "TPL", name};
    std::sort(made.begin(), made.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(made, expected) << command;
  }
}

TEST(WebtallyErrors, NamesBeyondAsciiAreShownAndFoundAsTheSystemNamesThem) {
  if (const auto missing = posixFilesMissing()) GTEST_SKIP() << *missing;
  // An output directory typed on this machine in UTF-8: the hint names it
  // in the system's own bytes, and the mkdir it offers makes that very
  // directory.
  SmallBbs bbs;
  bbs.directories.clear();
  bbs.settings.outputPath = "pag\xC3\xA9s/";
  RunResult r = bbs.run({"users"});
  ASSERT_EQ(r.status, 255) << r.err;
  const std::string path = fs::canonical(bbs.root()).string() + "/pag\xC3\xA9s";
  EXPECT_EQ(r.err, fatal("stats output directory doesn't exist!", outputHint(path))) << r.err;

  // The same directory typed in the settings editor is stored in code page
  // 437, where "é" is the byte 0x82: it is found all the same.
  fs::create_directory(bbs.root() / "pag\xC3\xA9s");
  bbs.settings.outputPath = "pag\x82s\\";
  r = bbs.run({"users"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(fs::exists(bbs.root() / "pag\xC3\xA9s" / "USR.htm"));
}

TEST(WebtallyErrors, WithStandardOutputHiddenOnlyProblemsShow) {
  // As cron runs it, "webtally all >/dev/null" mails what is on standard
  // error: nothing on a good run, each problem with its hint otherwise.
  struct Case {
    const char* name;
    const char* removed;
    int status;
    std::string err;  // "{root}" for the run's directory
  };
  const std::vector<Case> cases = {
      {"a good run", "", 0, ""},
      {"a skipped page", "BBS/DATA/USERS.DAT", 0,
       skipped("can't find BBS\\DATA\\users.dat, skipping...", dataHint("{root}/BBS/DATA/USERS.DAT"))},
      // A board without calls yet is no problem.
      {"no LASTON.DAT", "BBS/DATA/LASTON.DAT", 0, ""},
      {"a fatal problem", "TPL/NODE.hta", 255, fatal("can't find TPL\\NODE.hta!", templateHint("{root}/TPL/NODE.hta"))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SmallBbs bbs;
    if (*c.removed != '\0') bbs.files.erase(c.removed);
    bbs.write();
    const RunResult r = runBinaryWith(WEBTALLY_BINARY, {"all"}, bbs.root().string(), {{"TZ", "UTC0"}},
                                      {"CLICOLOR_FORCE", "WEBTALLY_DRIVE_C"}, StandardOutput::nullDevice, {});
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, rooted(c.err, bbs.root()));
  }
}

TEST(WebtallyErrors, CheckIsAWordThatNeedsNoOutputDirectory) {
  // Without the output directory check still runs and says so; it is no
  // usage error, and it stops on nothing that only a page run needs.
  for (const char* word : {"check", "CHECK"}) {
    SCOPED_TRACE(word);
    SmallBbs bbs;
    bbs.directories.clear();
    const RunResult r = bbs.run({word});
    // Status 1 sets a check that found something apart from the 255 of a fatal error and the 2 of
    // an unknown word.
    EXPECT_EQ(r.status, 1) << r.out << r.err;
    EXPECT_EQ(r.err.find(kUsage), std::string::npos) << r.err;
    // Both streams are searched, since the page run's fatal message must not turn up on either.
    EXPECT_EQ((r.out + r.err).find("stats output directory doesn't exist!"), std::string::npos) << r.out << r.err;
    EXPECT_EQ(r.out.substr(0, kBanner.size()), kBanner);
    EXPECT_EQ(r.out.back(), '\n');
  }
}

TEST(WebtallyErrors, CheckAnswersZeroOrOneAndTellsItsProblemsOnStandardError) {
  // A settings file "check" cannot read is a problem like any other: the
  // answer is 1, not the run's 2, 5 or 100, and the reason is on standard
  // error even with standard output thrown away.
  struct Case {
    const char* name;
    std::function<void(SmallBbs&)> change;
    std::string err;  // found in it
  };
  const std::vector<Case> cases = {
      {"webtally.cfg missing", [](SmallBbs& b) { b.settingsFile.clear(); }, "can't find webtally.cfg!"},
      {"webtally.cfg too short", [](SmallBbs& b) { b.settingsSize = 100; },
       "Runtime error 100 at read of webtally.cfg"},
      {"a template missing", [](SmallBbs& b) { b.files.erase("TPL/NODE.htt"); }, "  problem: row template not found: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SmallBbs bbs;
    c.change(bbs);
    const RunResult r = bbs.run({"check"});
    EXPECT_EQ(r.status, 1) << r.out << r.err;
    EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
  }
}

TEST(WebtallyErrors, EasterEggGetsItsReply) {
  for (const char* word : {"fuck", "FUCK"}) {
    SCOPED_TRACE(word);
    SmallBbs bbs;
    const RunResult r = bbs.run({word});
    EXPECT_EQ(r.status, 0);
    // The reply is followed by the same blank and line end that close a page run, because the run
    // ends normally with status 0.
    EXPECT_EQ(r.out, kBanner + "same to you, fuckvosk!\n \n");
    EXPECT_EQ(bbs.outputEntries(), std::vector<std::string>{});
  }
}

TEST(WebtallyErrors, StartUpProblemsAreFatalInTheirOrder) {
  struct Case {
    const char* name;
    // Each function removes or spoils one or two parts. Where two are gone, the expected message
    // is that of the part the program needs first.
    std::function<void(SmallBbs&)> change;
    std::vector<std::string> args;
    std::string err;  // "{root}" for the run's directory
  };
  const std::string noSettings = fatal("can't find webtally.cfg!", settingsHint("{root}/webtally.cfg"));
  const std::string noSystem = fatal("can't find BBS\\RENEGADE.DAT!", systemHint("{root}/BBS/RENEGADE.DAT"));
  const std::string noOutput = fatal("stats output directory doesn't exist!", outputHint("{root}/WWW"));
  // The order checked is settings file, system record, output directory, and after these the word
  // itself. Each step depends on the one before where it can: the settings name the directory of
  // the system record.
  const std::vector<Case> cases = {
      {"no settings file", [](SmallBbs& b) { b.settingsFile.clear(); }, {"all"}, noSettings},
      {"no settings file and no system record",
       [](SmallBbs& b) {
         b.settingsFile.clear();
         b.systemFile.clear();
       },
       {"all"},
       noSettings},
      {"no system record", [](SmallBbs& b) { b.systemFile.clear(); }, {"all"}, noSystem},
      {"no system record and no output directory",
       [](SmallBbs& b) {
         b.systemFile.clear();
         b.directories.clear();
       },
       {"all"},
       noSystem},
      {"directory without its backslash",
       [](SmallBbs& b) { b.settings.renegadePath = "BBS"; },
       {"all"},
       fatal("can't find BBSRENEGADE.DAT!", systemHint("{root}/BBSRENEGADE.DAT"))},
      {"no output directory", [](SmallBbs& b) { b.directories.clear(); }, {"users"}, noOutput},
      {"no output directory comes before the easter egg",
       [](SmallBbs& b) { b.directories.clear(); },
       {"fuck"},
       noOutput},
      {"output path names a file",
       [](SmallBbs& b) {
         b.directories.clear();
         // The entry puts a plain file where the directory should be. The program must test for a
         // directory and not just for a name that exists.
         b.files["WWW"] = "not a directory";
       },
       {"all"},
       noOutput},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SmallBbs bbs;
    c.change(bbs);
    const RunResult r = bbs.run(c.args);
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.out, kBanner);
    EXPECT_EQ(r.err, rooted(c.err, bbs.root()));
    // For the cases without a WWW directory this holds because outputEntries() gives an empty list
    // for them.
    EXPECT_EQ(bbs.outputEntries(), std::vector<std::string>{});
  }
}

TEST(WebtallyErrors, MissingDataFileSkipsOnlyItsPage) {
  struct Case {
    std::string removed;
    std::string movedTo;    // where the file is put instead, if anywhere
    std::size_t generator;  // 0: the user list
    std::string progress;   // on standard output
    std::string err;        // "{root}" for the run's directory
  };
  const std::vector<Case> cases = {
      {"BBS/DATA/USERS.DAT", "", 0, "generating userlist... ",
       skipped("can't find BBS\\DATA\\users.dat, skipping...", dataHint("{root}/BBS/DATA/USERS.DAT"))},
  };
  const char* const prefixes[] = {"USR", "BBSL", "LAST", "NODE"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.removed + (c.movedTo.empty() ? "" : " moved to " + c.movedTo));
    SmallBbs bbs;
    const std::string bytes = bbs.files.at(c.removed);
    bbs.files.erase(c.removed);
    if (!c.movedTo.empty()) bbs.files[c.movedTo] = bytes;
    // Without its data file a page's templates are never looked at.
    const std::string prefix = prefixes[c.generator];
    bbs.files.erase("TPL/" + prefix + ".hta");
    bbs.files.erase("TPL/" + prefix + ".htt");

    const RunResult r = bbs.run({"all"});
    EXPECT_EQ(r.status, 0);
    std::vector<std::string> lines = {kUsersDone, kBbsListDone, kLastCallDone, kNodeListDone, kHistoryDone};
    lines[c.generator] = lineEnded(c.progress);
    std::string console;
    for (const std::string& line : lines) console += line;
    EXPECT_EQ(r.out, kBanner + console + " \n");
    EXPECT_EQ(r.err, rooted(c.err, bbs.root()));
    std::vector<std::string> pages(std::begin(kPageNames), std::end(kPageNames));
    pages.erase(std::find(pages.begin(), pages.end(), prefix + ".htm"));
    EXPECT_EQ(bbs.outputEntries(), pages);
  }
}

TEST(WebtallyErrors, MissingHistoryIsFatalAfterTheOtherPages) {
  SmallBbs bbs;
  bbs.files.erase("BBS/DATA/HISTORY.DAT");
  const RunResult r = bbs.run({"all"});
  EXPECT_EQ(r.status, 255);
  EXPECT_EQ(r.out,
            kBanner + kUsersDone + kBbsListDone + kLastCallDone + kNodeListDone + "generating bbs history... \n");
  EXPECT_EQ(r.err, rooted(fatal("can't find history.dat!", dataHint("{root}/BBS/DATA/HISTORY.DAT")), bbs.root()));
  EXPECT_EQ(bbs.outputEntries(), sortedNames({"BBSL.htm", "LAST.htm", "NODE.htm", "USR.htm"}));
}

TEST(WebtallyErrors, MissingTemplatesAreFatal) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::vector<std::string> removed;
    std::string console;  // after the banner
    std::string err;      // "{root}" for the run's directory
    int status;
    std::vector<std::string> pages;
  };
  const std::vector<Case> cases = {
      {"page template",
       {"users"},
       {"TPL/USR.hta"},
       "generating userlist... ",
       fatal("can't find TPL\\USR.hta!", templateHint("{root}/TPL/USR.hta")),
       255,
       {}},
      {"row template",
       {"users"},
       {"TPL/USR.htt"},
       "generating userlist... ",
       fatal("can't find TPL\\USR.htt!", templateHint("{root}/TPL/USR.htt")),
       255,
       {}},
      {"both: the page template is named",
       {"users"},
       {"TPL/USR.hta", "TPL/USR.htt"},
       "generating userlist... ",
       fatal("can't find TPL\\USR.hta!", templateHint("{root}/TPL/USR.hta")),
       255,
       {}},
      {"node listing's own prefix",
       {"nodelist"},
       {"TPL/NODE.hta"},
       "generating node listing... ",
       fatal("can't find TPL\\NODE.hta!", templateHint("{root}/TPL/NODE.hta")),
       255,
       {}},
      {"the data file is looked at first",
       {"users"},
       {"BBS/DATA/USERS.DAT", "TPL/USR.hta", "TPL/USR.htt"},
       "generating userlist... \n \n",
       skipped("can't find BBS\\DATA\\users.dat, skipping...", dataHint("{root}/BBS/DATA/USERS.DAT")),
       0,
       {}},
      {"later pages are not built after it",
       {"all"},
       {"TPL/LAST.htt"},
       kUsersDone + kBbsListDone + "generating last callers... ",
       fatal("can't find TPL\\LAST.htt!", templateHint("{root}/TPL/LAST.htt")),
       255,
       {"BBSL.htm", "USR.htm"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SmallBbs bbs;
    for (const std::string& path : c.removed) bbs.files.erase(path);
    const RunResult r = bbs.run(c.args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, lineEnded(kBanner + c.console));
    EXPECT_EQ(r.err, rooted(c.err, bbs.root()));
    EXPECT_EQ(bbs.outputEntries(), c.pages);
  }
}

TEST(WebtallyErrors, NamesFromFilesAreShownAsTheyAre) {
  // A path or prefix from the settings or the system record is shown as
  // written: its colour codes visible, its control characters as the glyphs
  // code page 437 draws for them, so no control byte of it reaches the
  // terminal.
  struct Name {
    const char* name;
    std::string text;
    std::string shown;  // in UTF-8
  };
  // Both halves fit in a template prefix's 30 characters.
  std::string lowControls;
  for (int c = 1; c < 16; ++c) lowControls += static_cast<char>(c);
  std::string highControls;
  for (int c = 16; c < 32; ++c) highControls += static_cast<char>(c);
  highControls += '\x7F';
  const std::vector<Name> names = {
      {"tick codes", "`4X`@", "`4X`@"},
      {"pipe codes", "|12|B4|U5", "|12|B4|U5"},
      {"carriage return, line feed, backspace and bell", "A\rB\nC\bD\a", "A\u266AB\u25D9C\u25D8D\u2022"},
      {"escape", "\x1b[2J", "\u2190[2J"},
      {"control bytes 1 to 15", lowControls,
       "\u263A\u263B\u2665\u2666\u2663\u2660\u2022\u25D8\u25CB\u25D9\u2642\u2640\u266A\u266B\u263C"},
      {"control bytes 16 to 31 and 127", highControls,
       "\u25BA\u25C4\u2195\u203C\u00B6\u00A7\u25AC\u21A8\u2191\u2193\u2192\u2190\u221F\u2194\u25B2\u25BC\u2302"},
  };
  struct Path {
    const char* name;
    std::function<void(SmallBbs&, const std::string&)> put;
    int status;
    // Standard output after the banner.
    std::string progress;
    // Standard error up to its hint line: the name shown between these.
    std::string before;
    std::string after;
    // Whether the name is made as a directory, which not every system allows.
    bool made = false;
  };
  const std::vector<Path> paths = {
      {"settings' BBS directory, missing",
       [](SmallBbs& b, const std::string& name) { b.settings.renegadePath = name + "\\"; }, 255, "", "can't find ",
       "\\RENEGADE.DAT! \n"},
      {"template prefix, missing", [](SmallBbs& b, const std::string& name) { b.settings.userPrefix = name; }, 255,
       "generating userlist... ", "can't find TPL\\", ".hta! \n"},
      {"data directory of the system record, missing",
       [](SmallBbs& b, const std::string& name) { b.system.dataPath = name + "\\"; }, 0, "generating userlist... \n \n",
       "can't find ", "\\users.dat, skipping...\n"},
      {"settings' BBS directory, holding a short system record",
       [](SmallBbs& b, const std::string& name) {
         b.settings.renegadePath = name + "\\";
         b.systemFile = name + "/RENEGADE.DAT";
         b.systemSize = 10;
       },
       100, "", "Runtime error 100 at read of ", "\\renegade.dat record 0 (read past end of file).\n", true},
  };
  for (const Name& n : names) {
    for (const Path& p : paths) {
      SCOPED_TRACE(std::string(n.name) + ", " + p.name);
      if (p.made && !fileNameAllowed(n.text)) continue;
      SmallBbs bbs;
      p.put(bbs, n.text);
      const RunResult r = bbs.run({"users"});
      EXPECT_EQ(r.status, p.status);
      EXPECT_EQ(r.out, lineEnded(kBanner + p.progress));
      const std::string shown = p.before + n.shown + p.after;
      EXPECT_EQ(r.err.substr(0, shown.size()), shown);
      // The hint names the host path, which holds the name as it is: only
      // the message is checked for control bytes.
      const std::string message = r.err.substr(0, std::min(shown.size(), r.err.size()));
      const auto raw = std::find_if(message.begin(), message.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return (byte < 0x20 && c != '\n') || byte == 0x7F;
      });
      EXPECT_EQ(raw, message.end()) << "a control byte at " << (raw - message.begin());
    }
  }
}

TEST(WebtallyErrors, ShortRecordFilesEndWithARuntimeError) {
  struct Case {
    const char* name;
    std::size_t settingsSize;
    std::size_t systemSize;
    int status;
  };
  const std::vector<Case> cases = {
      {"settings one byte short", cfg::size - 1, kY2kSystem.size, 100},
      {"empty settings file", 0, kY2kSystem.size, 100},
      {"system record one byte short", cfg::size, kY2kSystem.size - 1, 100},
      {"longer files are fine", cfg::size + 100, kY2kSystem.size + 100, 0},
  };
  const std::regex report("Runtime error 100 at [^\n]+\\.\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SmallBbs bbs;
    bbs.settingsSize = c.settingsSize;
    bbs.systemSize = c.systemSize;
    const RunResult r = bbs.run({"users"});
    EXPECT_EQ(r.status, c.status);
    if (c.status == 0) {
      EXPECT_EQ(r.out, kBanner + kUsersDone + " \n");
      EXPECT_EQ(r.err, "");
    } else if (c.settingsSize < cfg::size) {
      // A settings file too short to be one says what to do about it.
      EXPECT_EQ(r.out, kBanner);
      EXPECT_EQ(r.err, rooted("Runtime error 100 at read of webtally.cfg record 0 (read past end of file).\n"
                              "  {root}/webtally.cfg is " +
                                  std::to_string(c.settingsSize) +
                                  " bytes, too short for webtally's settings (522): make new ones with "
                                  "webtally-setup settings --force, or copy back a saved webtally.cfg\n",
                              bbs.root()));
    } else {
      // So does a system record cut short.
      EXPECT_EQ(r.out, kBanner);
      const std::string hint = rooted("  {root}/BBS/RENEGADE.DAT is " + std::to_string(c.systemSize) +
                                          " bytes, too short for a system record (" + std::to_string(kY2kSystem.size) +
                                          "): copy the board's own RENEGADE.DAT there, whole\n",
                                      bbs.root());
      ASSERT_GT(r.err.size(), hint.size());
      EXPECT_TRUE(std::regex_match(r.err.substr(0, r.err.size() - hint.size()), report)) << r.err;
      EXPECT_EQ(r.err.substr(r.err.size() - hint.size()), hint) << r.err;
    }
  }
}

// A template the program can find and open but not read: reading a
// process's own memory at offset 0 fails with an I/O error.
bool unreadableFileAvailable() {
  // The overload with an error code answers false where there is no such file, instead of
  // throwing. The link made from this path is followed by the program under test, so "self" is
  // then that program.
  std::error_code ignored;
  return !posixFilesMissing() && fs::is_regular_file("/proc/self/mem", ignored);
}

TEST(WebtallyErrors, FailedPageKeepsThePreviousOneAndLeavesNoTemporaryFile) {
  if (!unreadableFileAvailable()) GTEST_SKIP() << "no /proc/self/mem to make a read fail";
  for (const char* broken : {"TPL/USR.htt", "TPL/USR.hta"}) {
    SCOPED_TRACE(broken);
    SmallBbs bbs;
    ASSERT_EQ(bbs.run({"users"}).status, 0);
    const std::string previous = bbs.page("USR.htm");

    bbs.files.erase(broken);
    fs::remove(bbs.root() / broken);
    fs::create_symlink("/proc/self/mem", bbs.root() / broken);
    const RunResult r = bbs.run({"users"});
    EXPECT_EQ(r.status, 100);
    // The report is a line of its own, after the unfinished progress line.
    EXPECT_EQ(r.out, kBanner + "generating userlist... \n");
    const std::regex report("Runtime error 100 at [^\n]+\\.\n");
    EXPECT_TRUE(std::regex_match(r.err, report)) << r.err;
    EXPECT_EQ(bbs.page("USR.htm"), previous);
    EXPECT_EQ(bbs.outputEntries(), std::vector<std::string>{"USR.htm"});
  }
}

// --- Console colours -------------------------------------------------------

TEST(WebtallyConsole, ColoursOnlyWhenForced) {
  SmallBbs bbs;
  // The output is captured and not a terminal, and run() removes CLICOLOR_FORCE, so this run gives
  // the plain text that the coloured one is compared with below.
  const RunResult plain = bbs.run({"users"});
  EXPECT_EQ(plain.out.find('\x1b'), std::string::npos);

  const RunResult coloured = bbs.run({"users"}, {{"CLICOLOR_FORCE", "1"}});
  EXPECT_EQ(coloured.status, 0);
  EXPECT_TRUE(std::regex_search(coloured.out, std::regex("\x1b\\[[0-9;]*mdone\\."))) << coloured.out;
  const std::string reset = "\x1b[0m";
  // The size is checked with ASSERT because on a shorter output the subtraction below would wrap
  // to a huge position and substr() would throw.
  ASSERT_GE(coloured.out.size(), reset.size());
  // The output must end with a reset so that the colours do not carry over to whatever the
  // terminal shows next.
  EXPECT_EQ(coloured.out.substr(coloured.out.size() - reset.size()), reset);
  // Without its colour sequences the text is the plain one.
  EXPECT_EQ(std::regex_replace(coloured.out, std::regex("\x1b\\[[0-9;]*m"), ""), plain.out);
}

}  // namespace
