// A failing disk at any point of a whole run: every file operation of a run
// is made to fail in turn, and the sysop must always be left with a clear
// report, the failing operation's number as exit status, and each page (or
// the settings file) either as it was or complete and new, with no
// temporary file behind.

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "page_expectations.h"
#include "run/run_sequence.h"
#include "support/fake_environment.h"
#include "support/fake_full_screen.h"
#include "support/fixed_clock.h"
#include "support/memory_file_system.h"
#include "support/record_builder.h"
#include "support/renegade_files.h"
#include "support/text_console.h"

namespace webtally {
namespace {

namespace cfg = renegade_files::cfg;

using testing_pages::kBanner;

std::string settingsFile() {
  return TestRecord(cfg::size)
      .text(cfg::renegadePath, "RG\\")   // RENEGADE.DAT's directory
      .text(cfg::outputPath, "WWW\\")    // output directory
      .text(cfg::templatePath, "TPL\\")  // template directory
      .u16(cfg::lastCallersLength, 10)   // last callers listed
      .u16(cfg::historyDays, 2)          // days of history listed
      .text(cfg::userPrefix, "USERS")
      .text(cfg::bbsListPrefix, "BBSLIST")
      .text(cfg::lastCallersPrefix, "LASTCALL")
      .text(cfg::nodeListPrefix, "NODES")
      .text(cfg::historyPrefix, "HIST")
      .bytes();
}

// The five kinds of page in the order "all" builds them.
struct PageKind {
  const char* word;
  const char* progress;
  const char* page;
};
const std::vector<PageKind> kKinds = {
    {"users", "generating userlist... ", "/bbs/WWW/USERS.htm"},
    {"bbslist", "generating bbslist... ", "/bbs/WWW/BBSLIST.htm"},
    {"lastcall", "generating last callers... ", "/bbs/WWW/LASTCALL.htm"},
    {"nodelist", "generating node listing... ", "/bbs/WWW/NODES.htm"},
    {"history", "generating bbs history... ", "/bbs/WWW/HIST.htm"},
};

std::string oldPage(const PageKind& kind) { return std::string("the ") + kind.word + " page of yesterday"; }

// A complete BBS in memory under /bbs, with yesterday's pages in WWW.
struct Bbs {
  FakeEnvironment env;
  MemoryFileSystem fs{env, "/bbs"};
  FixedClock clock{{2004, 7, 4}};
  TextConsole console;
  FakeFullScreen fullScreen;

  // `userCount` user records; the rows rendered on `threads` threads.
  explicit Bbs(int userCount = 300, const char* threads = "1") {
    env.set("WEBTALLY_THREADS", threads);
    fs.addFile("webtally.cfg", settingsFile());
    fs.addFile("RG/RENEGADE.DAT", TestRecord(9473)
                                      .text(0, "DATA\\")      // data files
                                      .text(369, "Cave BBS")  // BBS name
                                      .text(5910, "NODES\\")  // MULTNODE.DAT
                                      .bytes());

    // 300 users (record 0, the sysop's, is not listed), name at offset 0:
    // USERS.DAT is read in three blocks and the page written in more than
    // one piece, so failures fall between the reads and writes of a page.
    std::string users;
    for (int i = 0; i < userCount; ++i) users += TestRecord(512).text(0, "USER" + std::to_string(i)).bytes();
    fs.addFile("DATA/USERS.DAT", users);
    fs.addFile("DATA/BBSLIST.DAT", TestRecord(603).text(8, "Other BBS").bytes());  // BBS name
    const std::string call = TestRecord(128).s32(69, 77).bytes();                  // call number
    fs.addFile("DATA/LASTON.DAT", call + call);
    fs.addFile("NODES/MULTNODE.DAT", TestRecord(198).bytes() + TestRecord(198).bytes());
    std::string days;
    for (std::int32_t callers : {5, 6, 7}) days += TestRecord(65).s32(25, callers).bytes();  // callers
    fs.addFile("DATA/HISTORY.DAT", days);

    for (const char* prefix : {"USERS", "BBSLIST", "LASTCALL", "NODES", "HIST"}) {
      fs.addFile(std::string("TPL/") + prefix + ".hta",
                 "<html>\r\n<h1><!--bbsname--></h1>\r\n<!--liststats-->\r\n</html>\r\n");
    }
    fs.addFile("TPL/USERS.htt", "<tr><td><!--username--></td><td>" + std::string(250, '.') + "</td></tr>");
    fs.addFile("TPL/BBSLIST.htt", "<li><!--bbsname-->");
    fs.addFile("TPL/LASTCALL.htt", "<li><!--callnum-->");
    fs.addFile("TPL/NODES.htt", "<li><!--nodenum-->");
    fs.addFile("TPL/HIST.htt", "<li><!--callers-->");
    for (const PageKind& kind : kKinds) fs.addFile(kind.page, oldPage(kind));
  }

  int run(const std::vector<std::string>& args) {
    return runAndReport(args, Services{console, fs, env, clock, fullScreen}, [] {});
  }
};

// The last line of the console, which must be the whole failure report.
std::string lastLine(const std::string& text) {
  if (text.empty() || text.back() != '\n') return "<no line end at the end>";
  const auto start = text.rfind('\n', text.size() - 2);
  return text.substr(start == std::string::npos ? 0 : start + 1, text.size() - 1 - (start + 1));
}

void expectReport(const std::string& line, int dosNumber) {
  const std::string head = "Runtime error " + std::to_string(dosNumber) + " at ";
  const std::string tail = " (injected failure).";
  EXPECT_EQ(line.rfind(head, 0), 0u) << line;
  EXPECT_TRUE(line.size() > tail.size() && line.compare(line.size() - tail.size(), tail.size(), tail) == 0) << line;
}

// Runs "all" once for every operation it makes, with that operation
// failing.
void everyFailingOperationOfAnAllRun(int users, const char* threads) {
  // The reference run: the operations of a whole "all" run and the pages it
  // makes.
  Bbs reference(users, threads);
  const std::vector<std::string> inputFiles = reference.fs.filePaths();
  ASSERT_EQ(reference.run({"all"}), 0);
  const int operations = reference.fs.operationCount();
  std::map<std::string, std::string> newPages;
  for (const PageKind& kind : kKinds) {
    newPages[kind.page] = *reference.fs.contents(kind.page);
    ASSERT_NE(newPages[kind.page], oldPage(kind));
  }
  ASSERT_GT(newPages["/bbs/WWW/USERS.htm"].size(), 65536u);  // written in more than one piece
  EXPECT_EQ(reference.fs.filePaths(), inputFiles);

  // Where each page's share of the operations ends within "all": the
  // easter egg does only the loading and the output directory's check, a
  // run of one word adds exactly that page's operations.
  Bbs loadOnly(users, threads);
  ASSERT_EQ(loadOnly.run({"fuck"}), 0);
  const int loading = loadOnly.fs.operationCount();
  std::vector<int> lastOperationOf;
  int sum = loading;
  for (const PageKind& kind : kKinds) {
    Bbs single(users, threads);
    ASSERT_EQ(single.run({kind.word}), 0);
    sum += single.fs.operationCount() - loading;
    lastOperationOf.push_back(sum);
  }
  ASSERT_EQ(sum, operations);
  ASSERT_GE(loading, 4);  // open and read of webtally.cfg and RENEGADE.DAT

  for (int dosNumber : {100, 101, 5}) {
    for (int k = 1; k <= operations; ++k) {
      SCOPED_TRACE("k=" + std::to_string(k) + " of " + std::to_string(operations) + ", error " +
                   std::to_string(dosNumber));
      Bbs bbs(users, threads);
      bbs.fs.failOperation(k, dosNumber);
      EXPECT_EQ(bbs.run({"all"}), dosNumber);

      // Pages before the one being built when the operation failed are new,
      // that one and the later ones old; a failure while the settings and
      // the system record are loaded ends the run before any page.
      const bool loaded = k > loading;
      std::size_t failing = 0;
      while (k > lastOperationOf[failing]) ++failing;
      std::string expectedProgress;
      for (std::size_t i = 0; loaded && i <= failing; ++i) {
        expectedProgress += std::string(kKinds[i].progress) + (i < failing ? "done.\n" : "\n");
      }
      const std::string& text = bbs.console.text;
      EXPECT_EQ(text.substr(0, text.size() - lastLine(text).size() - 1), kBanner + expectedProgress);
      expectReport(lastLine(text), dosNumber);

      for (std::size_t i = 0; i < kKinds.size(); ++i) {
        const PageKind& kind = kKinds[i];
        const bool built = loaded && i < failing;
        EXPECT_EQ(bbs.fs.contents(kind.page), built ? newPages[kind.page] : oldPage(kind)) << kind.page;
      }
      EXPECT_EQ(bbs.fs.filePaths(), inputFiles);
    }
  }
}

TEST(FaultInjectionTest, EveryFailingOperationOfAnAllRunLeavesOldOrCompleteNewPages) {
  struct Case {
    const char* name;
    int users;
    const char* threads;
  };
  // 9,000 users are records enough for the user list to be rendered in
  // blocks on several threads, whose reads and writes then come in an
  // order that changes from run to run.
  const std::vector<Case> cases = {{"one thread", 300, "1"}, {"four threads", 9000, "4"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    everyFailingOperationOfAnAllRun(c.users, c.threads);
  }
}

// Runs "json" once for every operation it makes, with that operation
// failing: board.json is written first and users.json after it, so that a
// failure leaves both old, or board.json new and users.json old, and is
// reported after the progress of the file it kept from being written. A
// failure to write users.json leaves board.json new, though USERS.DAT is
// read for both before board.json is written.
void everyFailingOperationOfAJsonRun(int users, const char* threads) {
  const auto withOldFeed = [](Bbs& bbs) {
    bbs.fs.addFile("WWW/board.json", "yesterday's board.json");
    bbs.fs.addFile("WWW/users.json", "yesterday's users.json");
  };
  Bbs reference(users, threads);
  withOldFeed(reference);
  const std::vector<std::string> files = reference.fs.filePaths();
  ASSERT_EQ(reference.run({"json"}), 0);
  const int operations = reference.fs.operationCount();
  const std::string newBoard = *reference.fs.contents("/bbs/WWW/board.json");
  ASSERT_GT(reference.fs.contents("/bbs/WWW/users.json")->size(), 1u << 20);  // written in more than one piece
  // The progress up to each point a failure can be reported at: before
  // either file is begun; while board.json is made, before and after the
  // top lists' warning (the board has no state directory); while
  // users.json is put in place.
  const std::string& whole = reference.console.text;
  const std::string boardBegun = kBanner + "generating board.json... ";
  const std::string usersBegun = "generating users.json... ";
  ASSERT_EQ(whole.rfind(boardBegun, 0), 0u) << whole;
  const std::size_t boardDone = whole.find("done.\n" + usersBegun);
  ASSERT_NE(boardDone, std::string::npos) << whole;
  const std::string whileBoard = whole.substr(0, boardDone);
  const std::string whileUsers = whole.substr(0, boardDone + 6 + usersBegun.size()) + "\n";
  const std::vector<std::string> progresses = {kBanner, boardBegun + "\n", whileBoard, whileUsers};

  int usersJsonFailures = 0;
  for (int dosNumber : {101}) {
    for (int k = 1; k <= operations; ++k) {
      SCOPED_TRACE("k=" + std::to_string(k) + " of " + std::to_string(operations) + ", error " +
                   std::to_string(dosNumber));
      Bbs bbs(users, threads);
      withOldFeed(bbs);
      bbs.fs.failOperation(k, dosNumber);
      EXPECT_EQ(bbs.run({"json"}), dosNumber);
      const std::string& text = bbs.console.text;
      const std::string report = lastLine(text);
      expectReport(report, dosNumber);
      const std::string progress = text.substr(0, text.size() - report.size() - 1);
      EXPECT_NE(std::find(progresses.begin(), progresses.end(), progress), progresses.end()) << progress;
      const bool boardWritten = progress == whileUsers;
      EXPECT_EQ(bbs.fs.contents("/bbs/WWW/board.json"), boardWritten ? newBoard : "yesterday's board.json");
      EXPECT_EQ(bbs.fs.contents("/bbs/WWW/users.json"), "yesterday's users.json");
      // Past the checks made before either file is begun.
      if (progress != kBanner && report.find("users.json") != std::string::npos) {
        ++usersJsonFailures;
        EXPECT_TRUE(boardWritten);
      }
      EXPECT_EQ(bbs.fs.filePaths(), files);
    }
  }
  EXPECT_GT(usersJsonFailures, 2);
}

TEST(FaultInjectionTest, EveryFailingOperationOfAJsonRunLeavesOldOrCompleteNewFiles) {
  struct Case {
    const char* name;
    int users;
    const char* threads;
  };
  const std::vector<Case> cases = {{"one thread", 20000, "1"}, {"four threads", 20000, "4"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    everyFailingOperationOfAJsonRun(c.users, c.threads);
  }
}

TEST(FaultInjectionTest, EveryFailingOperationOfAConfigRunKeepsTheOldSettingsFile) {
  // The editor changes the user prefix to web and saves.
  auto script = [](ScriptedKeyboard& keys) {
    keys.type("d");
    for (int i = 0; i < 5; ++i) keys.code(8);  // Backspace
    keys.type("web").code(13).code(27).type("y");
  };
  const std::string oldSettings = settingsFile();
  // The bytes after the text stay.
  const std::string newSettings = TestRecord::from(oldSettings).text(cfg::userPrefix, "web").bytes();

  Bbs reference;
  const std::vector<std::string> files = reference.fs.filePaths();
  script(reference.fullScreen.keys);
  ASSERT_EQ(reference.run({"config"}), 0);
  ASSERT_EQ(reference.fs.contents("/bbs/webtally.cfg"), newSettings);
  const int operations = reference.fs.operationCount();
  ASSERT_GE(operations, 7);  // two loads of two operations, create, write, commit

  Bbs loadOnly;
  ASSERT_EQ(loadOnly.run({"fuck"}), 0);
  const int loading = loadOnly.fs.operationCount();

  for (int dosNumber : {100, 101, 5}) {
    for (int k = 1; k <= operations + 1; ++k) {
      SCOPED_TRACE("k=" + std::to_string(k) + " of " + std::to_string(operations) + ", error " +
                   std::to_string(dosNumber));
      Bbs bbs;
      script(bbs.fullScreen.keys);
      bbs.fs.failOperation(k, dosNumber);
      const int status = bbs.run({"config"});
      // The editor opens only once both records are loaded, and always
      // gives the terminal back.
      EXPECT_EQ(bbs.fullScreen.opened, k > loading ? 1 : 0);
      EXPECT_EQ(bbs.fullScreen.closed, bbs.fullScreen.opened);
      EXPECT_EQ(bbs.fs.filePaths(), files);
      if (k > operations) {
        EXPECT_EQ(status, 0);
        EXPECT_EQ(bbs.fs.contents("/bbs/webtally.cfg"), newSettings);
        EXPECT_EQ(bbs.console.text, kBanner + "settings saved. \n \n");
        continue;
      }
      EXPECT_EQ(status, dosNumber);
      EXPECT_EQ(bbs.fs.contents("/bbs/webtally.cfg"), oldSettings);
      EXPECT_EQ(bbs.console.text.substr(0, kBanner.size()), kBanner);
      EXPECT_EQ(bbs.console.text.size(), kBanner.size() + lastLine(bbs.console.text).size() + 1);
      expectReport(lastLine(bbs.console.text), dosNumber);
    }
  }
}

}  // namespace
}  // namespace webtally
