// "-C DIR" on the real programs: a run started elsewhere is the run that
// would have been started in DIR.

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "binary_runner.h"

namespace fs = std::filesystem;

namespace {

// Both are passed to the webtally runs so that their output depends neither on the zone nor on the
// colour settings of the shell that starts the tests.
const std::map<std::string, std::string> kEnv = {{"TZ", "UTC0"}};
const std::vector<std::string> kUnset = {"CLICOLOR_FORCE", "NO_COLOR"};

// A sample board in "board" under a directory of its own, whose
// webtally.cfg names its directories relative to the board's.
class RunInDirectory : public ::testing::Test {
 protected:
  TempDir tmp;
  // Initialised from tmp, so it must stay declared after it: members are built in order of
  // declaration.
  fs::path board = tmp.path() / "board";

  void SetUp() override {
    // The target "board" is relative to the tool's working directory, the last argument here, so
    // it lands at the path in the member above. The fixed day keeps the sample from depending on
    // when the test runs.
    const RunResult made =
        runBinary(WEBTALLY_SETUP_BINARY, {"sample", "--today", "2026-06-15", "board"}, tmp.path().string());
    ASSERT_EQ(made.status, 0) << made.out << made.err;
  }
};

TEST_F(RunInDirectory, EveryWordFromElsewhereIsTheRunInTheDirectory) {
  // Outside the board, webtally.cfg is not found; "WWW" there would be
  // where relative directories went, were they taken from the wrong place.
  fs::create_directory(tmp.path() / "elsewhere");
  for (const char* word : {"users", "bbslist", "lastcall", "nodelist", "history", "all", "json", "check", "config",
                           "--help", "--version", "nonsense"}) {
    SCOPED_TRACE(word);
    // Both runs work on the same board, one after the other. Their statuses are compared with each
    // other rather than with 0, since a word such as "nonsense" need not succeed.
    const RunResult inside = runBinary(WEBTALLY_BINARY, {word}, board.string(), kEnv, kUnset);
    const RunResult outside =
        runBinary(WEBTALLY_BINARY, {"-C", "../board", word}, (tmp.path() / "elsewhere").string(), kEnv, kUnset);
    EXPECT_EQ(outside.status, inside.status);
    EXPECT_EQ(outside.out, inside.out);
    EXPECT_EQ(outside.err, inside.err);
    EXPECT_FALSE(fs::exists(tmp.path() / "elsewhere" / "WWW"));
  }
  // Two runs that failed alike would also compare equal above; these files show that pages and the
  // feed were really built in the board.
  EXPECT_TRUE(fs::is_regular_file(board / "WWW" / "LASTCALL.htm"));
  EXPECT_TRUE(fs::is_regular_file(board / "WWW" / "board.json"));
}

TEST_F(RunInDirectory, DirectoriesAreTakenInTurn) {
  // The absolute path comes first because the run starts in the test's own directory; "board" is
  // then found only if it is taken from where the first -C led.
  const RunResult r = runBinary(WEBTALLY_BINARY, {"-C", tmp.path().string(), "-C", "board", "-C", "", "users"},
                                fs::current_path().string(), kEnv, kUnset);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_TRUE(fs::is_regular_file(board / "WWW" / "USERS.htm"));
}

TEST_F(RunInDirectory, AMissingDirectoryIsAUsageErrorNamingIt) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    const char* message;
  };
  const Case cases[] = {
      {"not there", {"-C", "no such board", "all"}, "can't run in no such board: no such directory"},
      {"a file, not a directory",
       {"-C", "board/webtally.cfg", "all"},
       "can't run in board/webtally.cfg: no such directory"},
      {"no directory after -C", {"-C"}, "-C wants a directory to run in"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const RunResult r = runBinary(WEBTALLY_BINARY, c.args, tmp.path().string(), kEnv, kUnset);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("usage: WEBTALLY"), std::string::npos) << r.err;

    // The same options before webtally-setup's word.
    std::vector<std::string> setupArgs = c.args;
    // The last argument, webtally's word, gives way to setup's: {"-C", "no such board", "all"}
    // becomes {"-C", "no such board", "sample", "again"}. A lone "-C" stays as it is, or the
    // option itself would be overwritten.
    if (setupArgs.size() > 1) {
      setupArgs.back() = "sample";
      setupArgs.push_back("again");
    }
    const RunResult setup = runBinary(WEBTALLY_SETUP_BINARY, setupArgs, tmp.path().string());
    EXPECT_EQ(setup.status, 2);
    EXPECT_NE(setup.err.find(std::string("webtally-setup: ") + c.message), std::string::npos) << setup.err;
    // A sample would appear here if setup reported the bad directory but went on where it was
    // started.
    EXPECT_FALSE(fs::exists(tmp.path() / "again"));
  }
}

TEST_F(RunInDirectory, SetupWritesWhereItIsSent) {
  const RunResult sample = runBinary(WEBTALLY_SETUP_BINARY, {"-C", "board", "sample", "inner"}, tmp.path().string());
  EXPECT_EQ(sample.status, 0) << sample.out << sample.err;
  EXPECT_TRUE(fs::is_regular_file(board / "inner" / "webtally.cfg"));

  // Made beforehand, since -C refuses a directory that does not exist.
  fs::create_directory(tmp.path() / "real");
  const RunResult settings =
      runBinary(WEBTALLY_SETUP_BINARY,
                {"-C", "real", "settings", "--renegade", "BBS", "--output", "WWW", "--templates", "TEMPLATES"},
                tmp.path().string());
  EXPECT_EQ(settings.status, 0) << settings.out << settings.err;
  EXPECT_TRUE(fs::is_regular_file(tmp.path() / "real" / "webtally.cfg"));
  EXPECT_FALSE(fs::exists(tmp.path() / "webtally.cfg"));
}

}  // namespace
