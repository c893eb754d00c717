/*
 * Runs the check command on a board held in memory and compares what it prints and the status it
 * ends with. Board lays out a complete, sound installation; a test changes part of it, calls
 * check(), and reads the outcome from console.text or through problems(). The tables of
 * BrokenBoard cases build a fresh Board for each case, so no change carries over to the next. Many
 * expected strings quote paths, sizes and record counts that come from Board's constructor, so a
 * change there has to be followed through the tests.
 */
#include "run/check_command.h"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/process_exit.h"
#include "run/run_sequence.h"
#include "support/fake_environment.h"
#include "support/fake_full_screen.h"
#include "support/fixed_clock.h"
#include "support/memory_file_system.h"
#include "support/record_builder.h"
#include "support/renegade_files.h"
#include "support/text_console.h"
#include "terminal/encoding_console.h"

namespace webtally {
namespace {

namespace cfg = renegade_files::cfg;

// A board under C:\RG\ (drive C: at /dos/c) with every file in place:
// settings in /bbs, data under C:\RG\DATA\, nodes under C:\RG\NODES\,
// templates under C:\RG\TPL\, pages into C:\RG\WWW\.
struct Board {
  // Maps drive C: alone. A path on another drive, such as D:\RG\, therefore leads nowhere on this
  // machine, which some cases below rely on. Declared before fs, whose constructor takes it.
  FakeEnvironment env{{{"WEBTALLY_DRIVE_C", "/dos/c"}}};
  MemoryFileSystem fs{env, "/bbs"};
  FixedClock clock{{2004, 7, 4}};
  TextConsole console;
  FakeFullScreen fullScreen;

  // Left as built here, the board ends a check with status 0. The cases below depend on that: they
  // make one change and expect exactly one problem.
  Board() {
    settings("C:\\RG\\", "C:\\RG\\WWW\\");
    // The record holds two directories, the data one at offset 0 and the node one at offset 5910.
    // Its length counts too: the check gives the 9473 bytes as its reason for the layout, so a
    // test that replaces this record keeps the length unless the layout is its subject.
    fs.addFile("/dos/c/RG/RENEGADE.DAT",
               TestRecord(9473).text(0, "C:\\RG\\DATA\\").text(5910, "C:\\RG\\NODES\\").bytes());
    // The output setting leads here. The directory has to exist even though nothing is in it,
    // since a missing one is reported as a problem.
    fs.addDirectory("/dos/c/RG/WWW");
    // Three users: record 0 is the sysop's and never listed.
    fs.addFile("/dos/c/RG/DATA/USERS.DAT", std::string(3 * 512, '\0'));
    fs.addFile("/dos/c/RG/DATA/BBSLIST.DAT", std::string(603, '\0'));
    fs.addFile("/dos/c/RG/DATA/LASTON.DAT", std::string(2 * 128, '\0'));
    fs.addFile("/dos/c/RG/NODES/MULTNODE.DAT", std::string(198, '\0'));
    fs.addFile("/dos/c/RG/DATA/HISTORY.DAT", std::string(3 * 65, '\0'));
    // An empty row template is no problem to the check, but a page template without the liststats
    // tag is, so every page gets one that has it.
    for (const char* prefix : {"USERS", "BBSLIST", "LASTCALL", "NODELIST", "HISTORY"}) {
      templates(prefix, "<html><!--bbsname-->\r\n<!--liststats--></html>", "");
    }
    // Replaces the pair the loop wrote for USERS, so that one row template also holds a tag that
    // is right for its rows.
    templates("USERS", "<html><!--bbsname-->\r\n<!--liststats--></html>", "<!--username-->");
  }

  // Writes the whole of webtally.cfg, so a second call replaces both paths at once: a case about
  // one of them passes the usual value for the other again.
  void settings(const std::string& renegade, const std::string& output) {
    fs.addFile("/bbs/webtally.cfg", TestRecord(cfg::size)
                                        .text(cfg::renegadePath, renegade)
                                        .text(cfg::outputPath, output)
                                        .text(cfg::templatePath, "C:\\RG\\TPL\\")
                                        .u16(cfg::lastCallersLength, 10)
                                        .u16(cfg::historyDays, 30)
                                        .text(cfg::userPrefix, "USERS")
                                        .text(cfg::bbsListPrefix, "BBSLIST")
                                        .text(cfg::lastCallersPrefix, "LASTCALL")
                                        .text(cfg::nodeListPrefix, "NODELIST")
                                        .text(cfg::historyPrefix, "HISTORY")
                                        .bytes());
  }

  // Writes both templates of a prefix. A case about one of them has to give a sound text for the
  // other as well, or a second problem would show.
  void templates(const std::string& prefix, const std::string& page, const std::string& row) {
    fs.addFile("/dos/c/RG/TPL/" + prefix + ".hta", page);
    fs.addFile("/dos/c/RG/TPL/" + prefix + ".htt", row);
  }

  // Goes in through runWebtally with the command word, so that finding the command and loading the
  // settings are covered too; reportEnd turns the end of the run into the status. Nothing clears
  // console.text between calls, so a second check on the same Board would add to the first one's
  // output.
  int check() { return reportEnd(console, runWebtally({"check"}, Services{console, fs, env, clock, fullScreen})); }

  // The console's lines that report a problem.
  std::vector<std::string> problems() const {
    // The colon in "problem: " is what tells a reported problem from the closing count, "1 problem
    // found.", which must not be taken for one.
    std::vector<std::string> found;
    std::size_t begin = 0;
    while (begin < console.text.size()) {
      std::size_t end = console.text.find('\n', begin);
      // A last line without a line feed is still read: end becomes the size of the text, begin
      // then goes one past it, and the loop stops.
      if (end == std::string::npos) end = console.text.size();
      const std::string line = console.text.substr(begin, end - begin);
      if (line.find("problem: ") != std::string::npos) found.push_back(line);
      begin = end + 1;
    }
    return found;
  }
};

TEST(CheckCommand, SoundBoardPassesAndNothingIsWritten) {
  Board board;
  // Taken before the check and compared after it, so a page or a temporary file left behind would
  // show as an extra path.
  const std::vector<std::string> before = board.fs.filePaths();
  EXPECT_EQ(board.check(), 0);
  EXPECT_EQ(board.fs.filePaths(), before);
  EXPECT_TRUE(board.problems().empty()) << board.console.text;
  const std::string& text = board.console.text;
  // Strings that end in a line feed fix the rest of their line; the layout one leaves open what
  // follows the size. The counts follow from the files: USERS.DAT has 3 * 512 = 1536 bytes, so 3
  // records, and 2 listed without record 0, while the 195 bytes of HISTORY.DAT are 3 records of
  // 65, all listed.
  for (const std::string expected : {
           "settings ./webtally.cfg\n",
           "path to RENEGADE.DAT  C:\\RG\\ = /dos/c/RG  found\n",
           "output directory      C:\\RG\\WWW\\ = /dos/c/RG/WWW  found\n",
           "template path         C:\\RG\\TPL\\ = /dos/c/RG/TPL  found\n",
           "last callers length   10\n",
           "daily stats length    30\n",
           "layout RENEGADE.DAT is 9473 bytes",
           "node data directory   C:\\RG\\NODES\\ = /dos/c/RG/NODES  found\n",
           "data file      /dos/c/RG/DATA/USERS.DAT: 3 records of 512 bytes, 2 listed\n",
           "data file      /dos/c/RG/DATA/HISTORY.DAT: 3 records of 65 bytes, 3 listed\n",
           "page template  /dos/c/RG/TPL/USERS.hta\n",
           "row template   /dos/c/RG/TPL/USERS.htt\n",
           "page           /dos/c/RG/WWW/USERS.htm\n",
           "pages can be written in /dos/c/RG/WWW\n",
           "every page would be built.\n",
       }) {
    SCOPED_TRACE(expected);
    EXPECT_NE(text.find(expected), std::string::npos) << text;
  }
}

TEST(CheckCommand, DirectorySettingsShowAsTheSystemNamesThem) {
  // On a UTF-8 terminal: a setting in UTF-8 (as webtally-setup writes one
  // on Linux) shows as its letters, one written by a DOS program as the
  // code page 437 letters of its bytes.
  Board board;
  board.settings("C:\\RG\\", "/srv/p\xc3\xa1ginas/");
  // Changes only the template path in the file just written. Byte 82 (hex) is an e with an acute
  // accent in code page 437 and cannot begin a character in UTF-8, whereas C3 A1 in the output
  // path is one complete UTF-8 letter.
  board.fs.addFile("/bbs/webtally.cfg", TestRecord::from(board.fs.contents("/bbs/webtally.cfg").value())
                                            .text(cfg::templatePath, "C:\\RG\\T\x82PL\\")
                                            .bytes());
  // Stands in for board.console, so that the bytes a terminal would get can be compared. check()
  // always uses the board's own console, which is why runWebtally is called directly here.
  EncodingConsole terminal(false);
  // A verdict, not a failure of the run.
  EXPECT_FALSE(runWebtally({"check"}, Services{terminal, board.fs, board.env, board.clock, board.fullScreen})
                   .failure.has_value());
  const std::string shown = terminal.takeBytes();
  // The one stored byte 82 comes out as the two bytes C3 A9, and C3 A1 passes through as it is.
  // Both strings stop at the equals sign, so where the paths lead is not compared.
  for (const std::string expected : {
           "output directory      /srv/p\xc3\xa1ginas/ = ",
           "template path         C:\\RG\\T\xc3\xa9PL\\ = ",
       }) {
    SCOPED_TRACE(expected);
    EXPECT_NE(shown.find(expected), std::string::npos) << shown;
  }
}

// One change to a sound Board, made before the check runs. The table of harmless changes uses it
// too; there the problem text stays empty and is not compared.
struct BrokenBoard {
  const char* name;
  std::function<void(Board&)> breakIt;
  // The one problem line expected, from "problem: " on.
  std::string problem;
};

TEST(CheckCommand, EachProblemIsReportedAndFailsTheCheck) {
  const std::vector<BrokenBoard> cases = {
      {"no RENEGADE.DAT", [](Board& b) { b.fs.removeFile("/dos/c/RG/RENEGADE.DAT"); },
       "RENEGADE.DAT not found: /dos/c/RG/renegade.dat"},
      {"RENEGADE.DAT on a drive with no mapping", [](Board& b) { b.settings("D:\\RG\\", "C:\\RG\\WWW\\"); },
       "RENEGADE.DAT not found: (drive D: is not mapped: set WEBTALLY_DRIVE_D)"},
      {"RENEGADE.DAT too short for its system record",
       [](Board& b) { b.fs.addFile("/dos/c/RG/RENEGADE.DAT", std::string(100, '\0')); },
       "RENEGADE.DAT is 100 bytes, too short for a system record of"},
      {"a WEBTALLY_LAYOUT no layout has", [](Board& b) { b.env.set("WEBTALLY_LAYOUT", "2.0"); },
       "WEBTALLY_LAYOUT is \"2.0\": use y2k or 1.19"},
      {"no data file", [](Board& b) { b.fs.removeFile("/dos/c/RG/DATA/USERS.DAT"); },
       "data file not found: /dos/c/RG/DATA/USERS.DAT"},
      {"no page template", [](Board& b) { b.fs.removeFile("/dos/c/RG/TPL/USERS.hta"); },
       "page template not found: /dos/c/RG/TPL/USERS.hta"},
      {"no row template", [](Board& b) { b.fs.removeFile("/dos/c/RG/TPL/HISTORY.htt"); },
       "row template not found: /dos/c/RG/TPL/HISTORY.htt"},
      {"no list tag in the page template", [](Board& b) { b.templates("NODELIST", "<html><!--bbsname--></html>", ""); },
       "NODELIST.hta has no <!--liststats-->: the page would list nothing"},
      {"a mistyped row tag", [](Board& b) { b.templates("USERS", "<!--liststats-->", "<tr>\r\n<td><!--usrname-->"); },
       "USERS.htt line 2: <!--usrname--> is no tag of a users row: it would stay in the page"},
      {"a row tag in the wrong letter case",
       [](Board& b) { b.templates("USERS", "<!--liststats-->", "<!--USERNAME-->"); },
       "USERS.htt line 1: <!--USERNAME--> is no tag of a users row: it would stay in the page"},
      {"a mistyped page-wide tag", [](Board& b) { b.templates("LASTCALL", "<!--bbsnmae-->\r\n<!--liststats-->", ""); },
       "LASTCALL.hta line 1: <!--bbsnmae--> is no tag of a lastcall page template: it would stay in the page"},
      {"a row tag in the page template", [](Board& b) { b.templates("USERS", "<!--liststats--><!--username-->", ""); },
       "USERS.hta line 1: <!--username--> is a row tag: only the row template (.htt) fills it"},
      {"a page-wide tag in the row template",
       [](Board& b) { b.templates("HISTORY", "<!--liststats-->", "<!--callers--> of <!--totalcalls-->"); },
       "HISTORY.htt line 1: <!--totalcalls--> is a page-wide tag: only the page template (.hta) fills it"},
      {"the list tag in the row template",
       [](Board& b) { b.templates("HISTORY", "<!--liststats-->", "<!--liststats-->"); },
       "HISTORY.htt line 1: <!--liststats--> is a page-wide tag: only the page template (.hta) fills it"},
      {"a row tag of no last caller in the front page's rows",
       [](Board& b) { b.templates("INDEX", "<!--onlinenow--><!--liststats-->", "<!--realname-->"); },
       "INDEX.htt line 1: <!--realname--> is no tag of a lastcall row: it would stay in the page"},
      {"a mistyped tag in the front page",
       [](Board& b) { b.fs.addFile("/dos/c/RG/TPL/INDEX.hta", "<!--lastupdatetime--> <!--onlinenw-->"); },
       "INDEX.hta line 1: <!--onlinenw--> is no tag of the front page's template: it would stay in the page"},
      {"no output directory", [](Board& b) { b.settings("C:\\RG\\", "C:\\RG\\PAGES\\"); },
       "output directory not found: /dos/c/RG/PAGES"},
  };
  for (const BrokenBoard& c : cases) {
    SCOPED_TRACE(c.name);
    Board board;
    c.breakIt(board);
    EXPECT_EQ(board.check(), 1);
    const std::vector<std::string> problems = board.problems();
    // Exactly one, so a change that also sets off a follow-up problem fails the case. The ASSERT
    // leaves the test at once, before problems[0] could be read from an empty vector.
    ASSERT_EQ(problems.size(), 1u) << board.console.text;
    // Looks for a part of the line, so an expected text may stop early, as the one for the
    // 100-byte record does before the size that is needed.
    EXPECT_NE(problems[0].find("problem: " + c.problem), std::string::npos) << problems[0];
    EXPECT_NE(board.console.text.find("1 problem found.\n"), std::string::npos) << board.console.text;
  }
}

// The front page's templates are optional: neither a missing INDEX.hta nor
// a missing INDEX.htt is a problem, and a sound one is checked and shown.
TEST(CheckCommand, FrontPageIsCheckedWhereItsTemplateIsThere) {
  // Board writes no INDEX templates, so the plain board is the case without a front page, and the
  // report must not mention one.
  Board board;
  EXPECT_EQ(board.check(), 0);
  EXPECT_EQ(board.console.text.find("front page"), std::string::npos);

  Board withIndex;
  // Only the page template is added, and it has no liststats tag. On the other pages a missing row
  // template and a missing list tag are problems; here neither is.
  withIndex.fs.addFile("/dos/c/RG/TPL/INDEX.hta", "<!--bbsname--> <!--onlinenow--> <!--lastupdatetime-->");
  EXPECT_EQ(withIndex.check(), 0);
  EXPECT_TRUE(withIndex.problems().empty()) << withIndex.console.text;
  // The heading and both lines are compared as one string, so a row template line between them
  // would break the match.
  EXPECT_NE(withIndex.console.text.find("front page (INDEX)\n  page template  /dos/c/RG/TPL/INDEX.hta\n"
                                        "  page           /dos/c/RG/WWW/INDEX.htm\n"),
            std::string::npos)
      << withIndex.console.text;
}

TEST(CheckCommand, DataDirectoryFoundNowhereSaysWhatToSet) {
  Board board;
  board.fs.addFile("/dos/c/RG/RENEGADE.DAT",
                   TestRecord(9473).text(0, "C:\\BBS\\FILES\\").text(5910, "C:\\RG\\NODES\\").bytes());
  EXPECT_EQ(board.check(), 1);
  const std::vector<std::string> problems = board.problems();
  // At least one, since only the first line is compared and others may follow it.
  ASSERT_FALSE(problems.empty()) << board.console.text;
  EXPECT_NE(problems[0].find("problem: C:\\BBS\\FILES\\ found neither as stored (/dos/c/BBS/FILES does not exist) "
                             "nor below /dos/c/RG: set WEBTALLY_DRIVE_C to the directory that holds drive C:, or "
                             "copy the directory below RENEGADE.DAT's"),
            std::string::npos)
      << problems[0];
}

TEST(CheckCommand, WhatARunTakesInItsStrideIsNoProblem) {
  // Several cases mark the border to the problems above: a missing USERS.DAT fails the check, but
  // a missing BBSLIST.DAT, MULTNODE.DAT or LASTON.DAT does not.
  const std::vector<BrokenBoard> cases = {
      {"HTML comments with spaces in them",
       [](Board& b) {
         // None of these comments may be taken for a mistyped tag: two have spaces, one is empty,
         // and in the row the comment opened before x runs into a real username tag before
         // anything closes it.
         b.templates("USERS", "<!-- menu --><!--liststats--><!---->", "<!-- one row --><!--x <!--username-->");
       },
       ""},
      {"a row tag that is also page-wide",
       [](Board& b) { b.templates("BBSLIST", "<!--liststats-->", "<!--bbsname-->"); }, ""},
      {"names in another letter case",
       [](Board& b) {
         // The upper-case file has to go, or the other spelling would not be put to use. The new
         // file is a single record of 512 bytes, record 0, so a users file with nobody to list
         // passes as well.
         b.fs.removeFile("/dos/c/RG/DATA/USERS.DAT");
         b.fs.addFile("/dos/c/RG/DATA/users.dat", std::string(512, '\0'));
       },
       ""},
      // A board without other boards listed, a single-node board, a new
      // board without calls: notes, no problems.
      {"no BBS list in either file", [](Board& b) { b.fs.removeFile("/dos/c/RG/DATA/BBSLIST.DAT"); }, ""},
      {"no node file in the node directory", [](Board& b) { b.fs.removeFile("/dos/c/RG/NODES/MULTNODE.DAT"); }, ""},
      {"no LASTON.DAT", [](Board& b) { b.fs.removeFile("/dos/c/RG/DATA/LASTON.DAT"); }, ""},
      {"the data directory of another machine, copied beside RENEGADE.DAT",
       [](Board& b) {
         // Drive D: has no mapping, so the stored path cannot be followed; the DATA directory
         // below /dos/c/RG is what lets the check pass.
         b.fs.addFile("/dos/c/RG/RENEGADE.DAT",
                      TestRecord(9473).text(0, "D:\\BOARD\\DATA\\").text(5910, "C:\\RG\\NODES\\").bytes());
       },
       ""},
      {"the BBS list in BBSLIST.BBS",
       [](Board& b) {
         b.fs.removeFile("/dos/c/RG/DATA/BBSLIST.DAT");
         b.fs.addFile("/dos/c/RG/DATA/BBSLIST.BBS", std::string(2 * 256, '\0'));
       },
       ""},
  };
  for (const BrokenBoard& c : cases) {
    SCOPED_TRACE(c.name);
    Board board;
    c.breakIt(board);
    EXPECT_EQ(board.check(), 0) << board.console.text;
    EXPECT_TRUE(board.problems().empty()) << board.console.text;
  }
}

TEST(CheckCommand, TellsWhichLayoutAndWhy) {
  // An empty forced value means that WEBTALLY_LAYOUT is not set at all.
  struct Case {
    const char* name;
    std::size_t systemSize;
    const char* forced;
    std::string expected;
  };
  // The first and last cases have the same 9473 bytes and differ only in the variable, which shows
  // that WEBTALLY_LAYOUT wins over the size.
  const std::vector<Case> cases = {
      {"Y2K by size", 9473, "", "layout RENEGADE.DAT is 9473 bytes"},
      {"1.19 by size", 11473, "", "layout RENEGADE.DAT is 11473 bytes: Renegade 1.19 to 1.40"},
      {"forced", 9473, "1.19", "layout 1.19, as WEBTALLY_LAYOUT asks (RENEGADE.DAT is 9473 bytes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Board board;
    board.fs.addFile("/dos/c/RG/RENEGADE.DAT", TestRecord(c.systemSize).text(0, "C:\\RG\\DATA\\").bytes());
    if (*c.forced != '\0') board.env.set("WEBTALLY_LAYOUT", c.forced);
    // The status is left aside: the data files keep their sizes whatever the layout, and only the
    // line about the layout is compared.
    board.check();
    EXPECT_NE(board.console.text.find(c.expected), std::string::npos) << board.console.text;
  }
}

}  // namespace
}  // namespace webtally
