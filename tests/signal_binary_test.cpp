// The built program against what its surroundings do to it while it runs:
// a standard output whose reader has gone (webtally all | head -c1) must
// end the run as the write error it is, with its report on standard
// error.

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "binary_runner.h"

namespace fs = std::filesystem;

namespace {

const char* const kPages[] = {"USERS.htm", "BBSLIST.htm", "LASTCALL.htm", "NODELIST.htm", "HISTORY.htm"};

// Writes the sample BBS into `dir` and yesterday's pages into its WWW.
void makeSample(const fs::path& dir) {
  const RunResult made =
      runBinary(WEBTALLY_SETUP_BINARY, {"sample", "--today", "2026-06-15", dir.string()}, dir.parent_path().string());
  ASSERT_EQ(made.status, 0) << made.out << made.err;
  for (const char* page : kPages) writeFile(dir / "WWW" / page, std::string("yesterday's ") + page + "\r\n");
}

// Every file in the output directory with its bytes.
std::map<std::string, std::string> outputFiles(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(dir / "WWW")) {
    files[entry.path().filename().string()] = readFile(entry.path());
  }
  return files;
}

const std::vector<std::string> kNoColourForcing = {"CLICOLOR_FORCE"};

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
       "webtally: Runtime error 101 at write of standard output (" + brokenPipe + ").\n"},
      {"webtally config",
       WEBTALLY_BINARY,
       {"config"},
       101,
       "webtally: Runtime error 101 at write of standard output (" + brokenPipe + ").\n"},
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

}  // namespace
