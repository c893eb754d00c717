// The built program against what its surroundings do to it while it runs:
// a signal that ends it while a page is being written (cron's timeout,
// Ctrl-C, a closed SSH session) must take the temporary page with it and
// leave the previous pages as they were; and a standard output whose
// reader has gone (webtally all | head -c1) must end the run as the write
// error it is, with its report on standard error.

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "binary_runner.h"
#include "sample_pages.h"

namespace fs = std::filesystem;

namespace {

using namespace sample_pages;

// What the console shows while each page is made, in the order of "all".
const char* const kProgress[] = {"generating userlist... ", "generating bbslist... ", "generating last callers... ",
                                 "generating node listing... ", "generating bbs history... "};

std::map<std::string, std::string> withUtc(std::map<std::string, std::string> env) {
  env["TZ"] = "UTC0";
  return env;
}

TEST(SignalBinaryTest, EndingSignalRemovesTheTemporaryPageAndKeepsThePreviousOne) {
  struct Case {
    const char* name;
    int signal;
    int page;  // the page being written when it comes, 0 for USERS.htm
  };
  const std::vector<Case> cases = {
      {"SIGTERM (timeout, kill)", SIGTERM, 0},
      {"SIGINT (Ctrl-C)", SIGINT, 0},
      {"SIGHUP (the session closed)", SIGHUP, 0},
      {"SIGQUIT (Ctrl-\\)", SIGQUIT, 0},
      {"SIGUSR1", SIGUSR1, 0},
      {"SIGALRM", SIGALRM, 0},
      {"SIGXCPU (ulimit -t)", SIGXCPU, 0},
      {"SIGXFSZ sent by another process", SIGXFSZ, 0},
      {"SIGUSR2", SIGUSR2, 0},
      {"SIGVTALRM", SIGVTALRM, 0},
      {"SIGPROF", SIGPROF, 0},
      {"a real-time signal", SIGRTMIN + 1, 0},
      {"SIGTERM at the third page", SIGTERM, 2},
      {"SIGHUP at the last page", SIGHUP, 4},
  };

  TempDir tmp;
  const fs::path reference = tmp.path() / "reference";
  makeSample(reference);
  const RunResult full = runBinary(WEBTALLY_BINARY, {"all"}, reference.string(), {{"TZ", "UTC0"}}, kNoColourForcing);
  ASSERT_EQ(full.status, 0) << full.out;
  const auto newPages = outputFiles(reference);

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path dir = tmp.path() / ("run" + std::to_string(&c - cases.data()));
    makeSample(dir);
    const auto before = outputFiles(dir);

    // No core file for SIGQUIT.
    const RunResult r = runBinary("/bin/sh", {"-c", "ulimit -c 0; exec \"$0\" all", WEBTALLY_BINARY}, dir.string(),
                                  withUtc(signalAtFlush(c.signal, c.page + 1)), kNoColourForcing);
    EXPECT_EQ(r.status, 128 + c.signal) << r.out << r.err;
    // It came while the page was being written, not before or after.
    EXPECT_TRUE(endsWith(r.out, kProgress[c.page])) << r.out;

    // The pages made before the signal are new, the rest as they were, and
    // nothing else is there: no temporary file.
    std::map<std::string, std::string> expected = before;
    for (int i = 0; i < c.page; ++i) expected[kPages[i]] = newPages.at(kPages[i]);
    const auto written = outputFiles(dir);
    EXPECT_EQ(written.size(), expected.size());
    for (const auto& [name, bytes] : written) {
      EXPECT_TRUE(expected.count(name) == 1 && expected.at(name) == bytes) << name << " (" << bytes.size() << " bytes)";
    }
  }
}

TEST(SignalBinaryTest, SignalInTheMiddleOfTheUserListOnOneOrSeveralThreads) {
  // 20,000 users: the user list is several blocks of rows, rendered on
  // the threads asked for, and the signal comes with its third write.
  struct Case {
    const char* name;
    const char* threads;
  };
  const std::vector<Case> cases = {{"one thread", "1"}, {"four threads", "4"}, {"sixteen threads", "16"}};
  TempDir tmp;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path dir = tmp.path() / c.threads;
    const RunResult made =
        runBinary(WEBTALLY_SETUP_BINARY, {"sample", "--users", "20000", dir.string()}, tmp.path().string());
    ASSERT_EQ(made.status, 0) << made.out << made.err;
    for (const char* page : kPages) writeFile(dir / "WWW" / page, std::string("yesterday's ") + page + "\r\n");
    const auto before = outputFiles(dir);

    std::map<std::string, std::string> env = withUtc(signalAtWrite(SIGTERM, 3));
    env["WEBTALLY_THREADS"] = c.threads;
    const RunResult r = runBinary(WEBTALLY_BINARY, {"all"}, dir.string(), env, kNoColourForcing);
    EXPECT_EQ(r.status, 128 + SIGTERM) << r.out << r.err;
    EXPECT_TRUE(endsWith(r.out, kProgress[0])) << r.out;
    EXPECT_EQ(outputFiles(dir), before);
  }
}

TEST(SignalBinaryTest, SignalTheCallerIgnoresLetsTheRunFinish) {
  // nohup, and a script's background job for SIGINT and SIGQUIT, start the
  // program with the signal ignored: it must stay so.
  struct Case {
    const char* name;
    int signal;
    const char* trap;
  };
  const std::vector<Case> cases = {
      {"SIGHUP under nohup", SIGHUP, "HUP"},
      {"SIGINT in a background job", SIGINT, "INT"},
  };
  TempDir tmp;
  const fs::path reference = tmp.path() / "reference";
  makeSample(reference);
  const RunResult full = runBinary(WEBTALLY_BINARY, {"all"}, reference.string(), {{"TZ", "UTC0"}}, kNoColourForcing);
  ASSERT_EQ(full.status, 0) << full.out;

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path dir = tmp.path() / c.trap;
    makeSample(dir);
    const RunResult r =
        runBinary("/bin/sh", {"-c", std::string("trap '' ") + c.trap + "; exec \"$0\" all", WEBTALLY_BINARY},
                  dir.string(), withUtc(signalAtFlush(c.signal, 1)), kNoColourForcing);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.out, full.out);
    EXPECT_EQ(outputFiles(dir), outputFiles(reference));
  }
}

TEST(SignalBinaryTest, ClosedStandardOutputIsAWriteErrorReportedOnStandardError) {
  const std::string brokenPipe = std::strerror(EPIPE);
  struct Case {
    const char* name;
    const char* binary;
    std::vector<std::string> args;
    int status;
    std::string err;
  };
  const std::vector<Case> cases = {
      {"webtally all",
       WEBTALLY_BINARY,
       {"all"},
       101,
       "Runtime error 101 at write of standard output (" + brokenPipe + ").\n"},
      {"webtally config",
       WEBTALLY_BINARY,
       {"config"},
       101,
       "Runtime error 101 at write of standard output (" + brokenPipe + ").\n"},
      {"webtally-setup --help",
       WEBTALLY_SETUP_BINARY,
       {"--help"},
       1,
       "webtally-setup: cannot write to standard output\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir tmp;
    const fs::path dir = tmp.path() / "bbs";
    makeSample(dir);
    const auto before = outputFiles(dir);
    const RunResult r = runBinaryWithClosedOutput(c.binary, c.args, dir.string(), {{"TZ", "UTC0"}}, kNoColourForcing);
    // Not killed by SIGPIPE (141), and said where it can still be read.
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_EQ(r.err, c.err);
    // webtally stops at the banner, its first write, before any page.
    EXPECT_EQ(outputFiles(dir), before);
  }
}

TEST(SignalBinaryTest, AStaleTemporaryPageOfADeadRunIsRemoved) {
  // SIGKILL or a power cut leave a temporary page that no signal handler
  // could remove: the next run removes those more than a day old, and
  // leaves a young one (a run may be writing it) and any other file alone.
  TempDir tmp;
  const fs::path dir = tmp.path() / "bbs";
  makeSample(dir);
  const auto old = fs::file_time_type::clock::now() - std::chrono::hours(25);
  struct Entry {
    const char* name;
    bool old;
    bool kept;
  };
  const std::vector<Entry> entries = {
      {".webtally-abcdefgh2345.tmp", true, false},    {".webtally-zzzzzzzzzzzz.tmp", false, true},
      {".webtally-notours.tmp", true, true},          {".webtally-ABCDEFGH2345.tmp", true, true},
      {"keep.webtally-abcdefgh2345.tmp", true, true},
  };
  for (const Entry& e : entries) {
    writeFile(dir / "WWW" / e.name, "half a page");
    if (e.old) fs::last_write_time(dir / "WWW" / e.name, old);
  }
  const RunResult r = runBinary(WEBTALLY_BINARY, {"users"}, dir.string(), {{"TZ", "UTC0"}}, kNoColourForcing);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  for (const Entry& e : entries) {
    SCOPED_TRACE(e.name);
    EXPECT_EQ(fs::exists(dir / "WWW" / e.name), e.kept);
  }
}

// The names in `dir`.
std::set<std::string> entriesOf(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename().string());
  return names;
}

// A watcher asked to end, idle or with a burst of changes not yet rebuilt,
// ends with status 0 and leaves nothing of its own in the output
// directory.
TEST(SignalBinaryTest, AWatcherAskedToEndEndsCleanly) {
  struct Case {
    const char* name;
    int signal;
    bool duringChanges;
  };
  const Case cases[] = {
      {"SIGTERM (systemctl stop)", SIGTERM, false},
      {"SIGINT (Ctrl-C)", SIGINT, false},
      {"SIGHUP (the session closed)", SIGHUP, false},
      {"SIGTERM with changes waiting for their quiet time", SIGTERM, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir tmp;
    const fs::path board = tmp.path() / "board";
    ASSERT_EQ(runBinary(WEBTALLY_SETUP_BINARY, {"sample", "board"}, tmp.path().string()).status, 0);
    BackgroundRun watcher(WEBTALLY_BINARY, {"watch"}, board.string(), withUtc({}));
    ASSERT_TRUE(watcher.waitForOut(" files and directories\n", 20)) << watcher.out() << watcher.err();
    const std::set<std::string> built = entriesOf(board / "WWW");
    if (c.duringChanges) {
      const fs::path laston = board / "BBS" / "DATA" / "LASTON.DAT";
      const std::string calls = readFile(laston);
      for (int i = 0; i < 10; ++i) {
        writeFile(laston, calls.substr(0, calls.size() - static_cast<std::size_t>(i % 2) * 128));
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
      }
    }
    watcher.signal(c.signal);
    const RunResult r = watcher.wait(20);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find(" stopped\n"), std::string::npos) << r.out;
    EXPECT_EQ(entriesOf(board / "WWW"), built);
  }
}

}  // namespace
