// webtally watch on the real program: a sample board whose files change as
// Renegade changes them, record by record, while the watcher runs.

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "binary_runner.h"
#include "support/record_builder.h"
#include "support/renegade_files.h"

namespace fs = std::filesystem;

namespace {

using namespace webtally::renegade_files;
using Clock = std::chrono::steady_clock;

const std::map<std::string, std::string> kEnv = {{"TZ", "UTC0"}};
const std::vector<std::string> kUnset = {"CLICOLOR_FORCE", "NO_COLOR"};

// The quiet time a burst of changes waits for, and what a test allows
// beyond it for the rebuild itself.
constexpr int kQuietSeconds = 2;
constexpr int kLeewaySeconds = 1;
// How long a test waits for what should come at the latest, so that a slow
// machine fails only a check of the time, not the wait.
constexpr int kPatienceSeconds = 20;

void append(const fs::path& path, const std::string& bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::app);
  file << bytes;
}

std::size_t countOf(const std::string& text, const std::string& part) {
  std::size_t found = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++found;
  return found;
}

// A sample board, its pages built once by the watcher that the test starts.
class WatchBinaryTest : public ::testing::Test {
 protected:
  TempDir tmp;
  fs::path board = tmp.path() / "board";
  fs::path laston = board / "BBS" / "DATA" / "LASTON.DAT";
  fs::path pages = board / "WWW";

  void makeBoard(const std::string& layout = "y2k") {
    const RunResult made =
        runBinary(WEBTALLY_SETUP_BINARY, {"sample", "--layout", layout, "board"}, tmp.path().string());
    ASSERT_EQ(made.status, 0) << made.out << made.err;
  }

  std::unique_ptr<BackgroundRun> startWatcher(const std::vector<std::string>& options = {}) {
    std::vector<std::string> args = {"watch"};
    args.insert(args.end(), options.begin(), options.end());
    auto watcher = std::make_unique<BackgroundRun>(WEBTALLY_BINARY, args, board.string(), kEnv, kUnset);
    EXPECT_TRUE(watcher->waitForOut(" files and directories\n", kPatienceSeconds)) << watcher->out() << watcher->err();
    return watcher;
  }

  // Waits for the `count`-th rebuild line saying that `name` changed; the
  // seconds it took from `since`.
  double waitForRebuild(const BackgroundRun& watcher, const std::string& name, std::size_t count,
                        Clock::time_point since) {
    EXPECT_TRUE(watcher.waitForOut(name + " changed", kPatienceSeconds, count)) << watcher.out() << watcher.err();
    return std::chrono::duration<double>(Clock::now() - since).count();
  }
};

TEST_F(WatchBinaryTest, AChangedFileRebuildsWhatReadsItByNoticesAndByPolling) {
  struct Mode {
    const char* name;
    std::vector<std::string> options;
    const char* method;
    int pollSeconds;
  };
  const Mode modes[] = {
      {.name = "the system's notices", .options = {}, .method = "watching with ", .pollSeconds = 0},
      {.name = "polling, asked for", .options = {"--poll", "1"}, .method = "polling every 1 s", .pollSeconds = 1},
  };
  makeBoard();
  for (const Mode& mode : modes) {
    SCOPED_TRACE(mode.name);
    const std::string caller = std::string(mode.pollSeconds == 0 ? "Notice" : "Polling") + " Caller";
    auto watcher = startWatcher(mode.options);
    EXPECT_NE(watcher->out().find(mode.method), std::string::npos) << watcher->out();
    const double allowed = kQuietSeconds + kLeewaySeconds + mode.pollSeconds;

    // A logon: a record added to LASTON.DAT.
    auto since = Clock::now();
    append(laston, bytesOf(Call{.node = 1, .name = caller, .location = "Anytown", .number = 9001}));
    EXPECT_LE(waitForRebuild(*watcher, "LASTON.DAT", 1, since), allowed);
    for (const char* page : {"LASTCALL.htm", "INDEX.htm", "board.json"}) {
      EXPECT_NE(readFile(pages / page).find(caller), std::string::npos) << page;
    }
    const std::string line = watcher->out().substr(watcher->out().find("LASTON.DAT changed"));
    EXPECT_NE(line.find("LASTCALL.htm"), std::string::npos) << line;
    // The user list reads no LASTON.DAT.
    EXPECT_EQ(line.substr(0, line.find('\n')).find("USERS.htm"), std::string::npos) << line;

    // A node's caller: MULTNODE.DAT changes in place.
    const fs::path nodes = board / "BBS" / "NODES" / "MULTNODE.DAT";
    std::string nodeFile = readFile(nodes);
    const std::string node = bytesOf(Layout::y2k, Node{.user = 3, .name = "Node Walker", .location = "Nodeville"});
    nodeFile.replace(0, node.size(), node);
    since = Clock::now();
    writeFile(nodes, nodeFile);
    EXPECT_LE(waitForRebuild(*watcher, "MULTNODE.DAT", 1, since), allowed);
    EXPECT_NE(readFile(pages / "NODELIST.htm").find("Node Walker"), std::string::npos);

    // A removed template fails the rebuild of its page, which stays as it
    // was; the watcher goes on, and builds it once the template is back.
    const fs::path pageTemplate = board / "TEMPLATES" / "LASTCALL.hta";
    const std::string kept = readFile(pageTemplate);
    fs::remove(pageTemplate);
    append(laston, bytesOf(Call{.node = 2, .name = "Broken Caller", .number = 9002}));
    EXPECT_TRUE(watcher->waitForOut("failed, the old pages stay", kPatienceSeconds)) << watcher->out();
    EXPECT_NE(watcher->err().find("LASTCALL.hta"), std::string::npos) << watcher->err();
    EXPECT_NE(readFile(pages / "LASTCALL.htm").find(caller), std::string::npos);
    const std::size_t built = countOf(watcher->out(), "written LASTCALL.htm");
    writeFile(pageTemplate, kept);
    EXPECT_TRUE(watcher->waitForOut("written LASTCALL.htm", kPatienceSeconds, built + 1)) << watcher->out();
    EXPECT_NE(readFile(pages / "LASTCALL.htm").find("Broken Caller"), std::string::npos);
  }
}

TEST_F(WatchBinaryTest, ABurstOfWritesGivesOneRebuildOrTwo) {
  makeBoard();
  auto watcher = startWatcher();
  // Fifty writes a few milliseconds apart, half a record each at times, as
  // a logon writes its files record by record.
  const std::string record = bytesOf(Call{.node = 1, .name = "Busy Caller", .number = 9100});
  for (int i = 0; i < 50; ++i) {
    append(laston, i % 2 == 0 ? record.substr(0, record.size() / 2) : record.substr(record.size() / 2));
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(watcher->waitForOut("LASTON.DAT changed", kPatienceSeconds)) << watcher->out();
  // Long enough for a second rebuild after another quiet time.
  std::this_thread::sleep_for(std::chrono::seconds(kQuietSeconds + kLeewaySeconds + 1));
  const std::size_t rebuilds = countOf(watcher->out(), "LASTON.DAT changed");
  EXPECT_GE(rebuilds, 1u);
  EXPECT_LE(rebuilds, 2u) << watcher->out();
  EXPECT_GE(countOf(readFile(pages / "LASTCALL.htm"), "Busy Caller"), 1u);
}

TEST_F(WatchBinaryTest, ASecondWatcherOfTheSameSettingsRefuses) {
  makeBoard();
  auto first = startWatcher();
  const RunResult second = runBinaryWith(WEBTALLY_BINARY, {"watch"}, board.string(), kEnv, kUnset,
                                         StandardOutput::captured, RunLimits{.wallSeconds = kPatienceSeconds});
  EXPECT_EQ(second.status, 255);
  EXPECT_NE(second.err.find("another webtally watch is watching this webtally.cfg"), std::string::npos) << second.err;
  EXPECT_NE(second.err.find("webtally-watch.lock"), std::string::npos) << second.err;
  // A plain run beside it is not held up.
  EXPECT_EQ(runBinary(WEBTALLY_BINARY, {"all"}, board.string(), kEnv, kUnset).status, 0);
}

TEST_F(WatchBinaryTest, WithoutSettingsAtTheStartItEnds) {
  fs::create_directories(board);
  const RunResult r = runBinaryWith(WEBTALLY_BINARY, {"watch"}, board.string(), kEnv, kUnset, StandardOutput::captured,
                                    RunLimits{.wallSeconds = kPatienceSeconds});
  EXPECT_EQ(r.status, 255);
  EXPECT_NE(r.err.find("webtally.cfg"), std::string::npos) << r.err;
}

TEST_F(WatchBinaryTest, OptionsItDoesNotKnowAreAUsageError) {
  makeBoard();
  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  const Case cases[] = {
      {{"watch", "--poll"}, "--poll wants a whole number of seconds from 1 to 3600, not \"\""},
      {{"watch", "--poll", "0"}, "--poll wants a whole number of seconds from 1 to 3600, not \"0\""},
      {{"watch", "--pol", "5"}, "watch takes --poll SECONDS, not \"--pol\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back());
    const RunResult r = runBinaryWith(WEBTALLY_BINARY, c.args, board.string(), kEnv, kUnset, StandardOutput::captured,
                                      RunLimits{.wallSeconds = kPatienceSeconds});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
}

// The case a run from cron every so often loses: on a board that empties
// LASTON.DAT every night, a call made and ended between two runs and
// emptied before the next.
TEST_F(WatchBinaryTest, ACallBetweenTwoNightlyEmptyingsIsListed) {
  makeBoard("1.19");
  auto watcher = startWatcher();
  auto since = Clock::now();
  fs::resize_file(laston, 0);
  waitForRebuild(*watcher, "LASTON.DAT", 1, since);
  since = Clock::now();
  append(laston, bytesOf(Call{.node = 1, .name = "Night Owl", .number = 9200, .logon = 1000, .logoff = 2000}));
  waitForRebuild(*watcher, "LASTON.DAT", 2, since);
  since = Clock::now();
  fs::resize_file(laston, 0);
  waitForRebuild(*watcher, "LASTON.DAT", 3, since);
  EXPECT_NE(readFile(pages / "LASTCALL.htm").find("Night Owl"), std::string::npos);
}

}  // namespace
