// The built program writing pages over old ones that share their first
// bytes, which are then copied from the old page rather than written: the
// pages must come out as where there was none when the kernel refuses
// that copy or makes it short; a run that changes nothing writes nothing; a
// signal in the middle of the copy leaves the old pages and no temporary
// file.

#include <csignal>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "binary_runner.h"
#include "sample_pages.h"

namespace fs = std::filesystem;

namespace {

using namespace sample_pages;

// Every file of the output directory as it was written, but with one byte
// changed near its end: each new one differs from its old one only late.
void changeNearTheEnd(const fs::path& dir, const std::map<std::string, std::string>& files) {
  for (auto [name, bytes] : files) {
    bytes[bytes.size() - 20] ^= 0x01;
    writeFile(dir / "WWW" / name, bytes);
  }
}

std::map<std::string, std::string> merged(std::map<std::string, std::string> env,
                                          const std::map<std::string, std::string>& more) {
  for (const auto& [name, value] : more) env[name] = value;
  env["TZ"] = "UTC0";
  return env;
}

// (Where the kernel copies them whole, see sample_binary_test.cpp.) On
// four threads, each block of the user list is written by whichever
// thread made it.
TEST(PageCopyBinaryTest, FirstBytesTheKernelWillNotCopyWholeGiveTheSamePages) {
  struct Case {
    const char* name;
    const char* how;
  };
  const std::vector<Case> cases = {{"the kernel refuses", "refuse"}, {"the kernel copies short", "short"}};
  TempDir tmp;
  const fs::path dir = tmp.path() / "bbs";
  const auto fresh = freshSample(dir);
  ASSERT_GT(fresh.at("USERS.htm").size(), 4u << 20);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    changeNearTheEnd(dir, fresh);
    std::map<std::string, std::string> env = merged(kernelCopy(c.how), {{"WEBTALLY_THREADS", "4"}});
    for (const char* word : {"all", "json"}) {
      const RunResult r = runBinary(WEBTALLY_BINARY, {word}, dir.string(), env, kNoColourForcing);
      EXPECT_EQ(r.status, 0) << r.out << r.err;
    }
    expectOutput(dir, fresh);
  }
}

// Nothing is written when nothing changed: any write to a regular file, or
// any copy into one, would end the run by a signal.
TEST(PageCopyBinaryTest, ARunThatChangesNothingWritesNothing) {
  TempDir tmp;
  const fs::path dir = tmp.path() / "bbs";
  const auto fresh = freshSample(dir);
  const auto env = merged(signalAtWrite(SIGTERM, 1), kernelCopy("", SIGTERM));
  for (const char* threads : {"1", "4"}) {
    SCOPED_TRACE(std::string(threads) + " threads");
    for (const char* word : {"all", "json"}) {
      auto withThreads = env;
      withThreads["WEBTALLY_THREADS"] = threads;
      const RunResult r = runBinary(WEBTALLY_BINARY, {word}, dir.string(), withThreads, kNoColourForcing);
      EXPECT_EQ(r.status, 0) << word << ": " << r.out << r.err;
    }
    expectOutput(dir, fresh);
  }
}

// The signal comes with the third call of a copy made short: the
// temporary page already holds some of its first bytes.
TEST(PageCopyBinaryTest, ASignalDuringTheCopyLeavesTheOldPages) {
  TempDir tmp;
  const fs::path dir = tmp.path() / "bbs";
  const auto fresh = freshSample(dir);
  changeNearTheEnd(dir, fresh);
  const auto before = outputFiles(dir);
  const RunResult r =
      runBinary(WEBTALLY_BINARY, {"all"}, dir.string(), merged(kernelCopy("short", SIGTERM, 3), {}), kNoColourForcing);
  EXPECT_EQ(r.status, 128 + SIGTERM) << r.out << r.err;
  EXPECT_TRUE(endsWith(r.out, "generating userlist... ")) << r.out;
  expectOutput(dir, before);
}

}  // namespace
