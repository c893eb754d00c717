// The built program against real disk failures: a file-size limit that a
// page outgrows (the kernel's own "file too large", as a full disk would
// fail a write), a data file it may not read and an output directory it
// may not write. Each must end with the DOS-style report and status, the
// previous pages byte for byte as they were and no temporary file left in
// the output directory.

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "binary_runner.h"
#include "sample_pages.h"

namespace fs = std::filesystem;

namespace {

using namespace sample_pages;

const std::map<std::string, std::string> kPlainOutput = {{"TZ", "UTC0"}};

// A 1.19 sample board, whose last callers are kept, in `dir`, and the
// environment that keeps them in dir/state.
std::map<std::string, std::string> makeKeptSample(const fs::path& dir, const std::vector<std::string>& options = {}) {
  std::vector<std::string> all = {"--layout", "1.19"};
  all.insert(all.end(), options.begin(), options.end());
  makeSample(dir, all);
  fs::create_directories(dir / "state");
  // The state directory is named from the root: the way there is open to
  // whichever user the run is.
  fs::permissions(dir.parent_path(), fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
  std::map<std::string, std::string> env = kPlainOutput;
  env["XDG_STATE_HOME"] = (dir / "state").string();
  return env;
}

// The kept callers' file under dir/state, once a run has made it.
fs::path keptFileIn(const fs::path& dir) {
  for (const auto& entry : fs::directory_iterator(dir / "state" / "webtally")) {
    const std::string name = entry.path().filename().string();
    if (name.size() > 4 && name.substr(name.size() - 4) == ".dat") return entry.path();
  }
  return {};
}

// A write of the kept file that fails for want of room (here the file-size
// limit) says so in one sentence, with the hint for room, not for access;
// the page is built all the same.
TEST(DiskFaultBinaryTest, AKeptFileWithoutRoomGetsTheHintForRoom) {
  TempDir tmp;
  const fs::path dir = tmp.path() / "bbs";
  const auto env = makeKeptSample(dir, {"--callers", "200"});
  // A small page, a kept file of 100 calls (12,800 bytes): only the kept
  // file outgrows the limit.
  writeFile(dir / "TEMPLATES" / "LASTCALL.hta", "<!--liststats-->\r\n");
  writeFile(dir / "TEMPLATES" / "LASTCALL.htt", "<!--username-->\r\n");
  const RunResult r = runBinaryWith(WEBTALLY_BINARY, {"lastcall"}, dir.string(), env, kNoColourForcing,
                                    StandardOutput::captured, RunLimits{.fileKiB = 8});
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string kept = keptFileIn(dir).string();
  EXPECT_TRUE(kept.empty()) << kept;
  const std::string file = (fs::canonical(dir / "state" / "webtally") / "").string();
  EXPECT_EQ(r.err.rfind("can't keep the last callers in " + file, 0), 0u) << r.err;
  EXPECT_NE(r.err.find(".dat (" + std::string(std::strerror(EFBIG)) +
                       ").\n  the page lists them, but once the BBS empties LASTON.DAT only the callers after it are "
                       "listed; free some space on the disk of " +
                       fs::canonical(dir / "state" / "webtally").string() + "\n"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(r.err.find(".:"), std::string::npos) << r.err;
  EXPECT_NE(readFile(dir / "WWW" / "LASTCALL.htm"), "yesterday's LASTCALL.htm\r\n");
}

TEST(DiskFaultBinaryTest, PageOutgrowingTheFileSizeLimitIsAWriteErrorThatKeepsThePreviousPage) {
  // The limit is set with the shell's "ulimit -f", which POSIX counts in
  // 512-byte blocks (dash does; bash outside POSIX mode counts 1024): 64
  // blocks are 32 KiB, or 64 KiB. The sample's pages are smaller than that,
  // and the history page template gets a 256 KiB comment line, so the first
  // four pages are written and writing the history page fails at the limit.
  //
  // A process past its file-size limit gets SIGXFSZ, which would kill it
  // with the temporary page half written; webtally ignores that signal so
  // the write fails with EFBIG instead. Both a caller who already ignores
  // it and one who leaves it at its default must get the same end.
  struct Case {
    const char* name;
    const char* script;
  };
  const std::vector<Case> cases = {
      {"signal at its default", "ulimit -f 64; exec \"$0\" all"},
      {"signal ignored by the caller", "ulimit -f 64; trap '' XFSZ; exec \"$0\" all"},
  };
  const std::string padding = "<!-- " + std::string(256 * 1024, '=') + " -->\r\n";

  TempDir tmp;
  const fs::path reference = tmp.path() / "reference";
  makeSample(reference);
  writeFile(reference / "TEMPLATES" / "HISTORY.hta", padding + readFile(reference / "TEMPLATES" / "HISTORY.hta"));
  const RunResult full = runBinary(WEBTALLY_BINARY, {"all"}, reference.string(), kPlainOutput, kNoColourForcing);
  ASSERT_EQ(full.status, 0) << full.out;
  const auto newPages = outputFiles(reference);
  for (const char* page : {"USERS.htm", "BBSLIST.htm", "LASTCALL.htm", "NODELIST.htm"}) {
    ASSERT_LT(newPages.at(page).size(), 32u * 1024) << page << " no longer fits under the limit";
  }
  ASSERT_GT(newPages.at("HISTORY.htm").size(), 128u * 1024);

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path dir = tmp.path() / c.name;
    makeSample(dir);
    writeFile(dir / "TEMPLATES" / "HISTORY.hta", padding + readFile(dir / "TEMPLATES" / "HISTORY.hta"));

    const RunResult r =
        runBinary("/bin/sh", {"-c", c.script, WEBTALLY_BINARY}, dir.string(), kPlainOutput, kNoColourForcing);
    EXPECT_EQ(r.status, 101) << r.out << r.err;
    EXPECT_TRUE(endsWith(r.out,
                         "generating node listing... done.\n"
                         "generating bbs history... \n"))
        << r.out;
    EXPECT_EQ(r.err, "Runtime error 101 at write of WWW\\HISTORY.htm (" + std::string(std::strerror(EFBIG)) + ").\n");

    auto expected = newPages;
    expected["HISTORY.htm"] = yesterdays("HISTORY.htm");
    // Made after the history page, so never begun.
    expected.erase("TOP.htm");
    expected.erase("INDEX.htm");
    const auto written = outputFiles(dir);
    EXPECT_EQ(written.size(), expected.size());  // no temporary file
    for (const auto& [name, bytes] : written) {
      EXPECT_TRUE(expected.count(name) == 1 && expected.at(name) == bytes) << name << " (" << bytes.size() << " bytes)";
    }
  }
}

// A page whose first 256 KiB are the old page's copies them from the old
// page before it writes the rest: a file-size limit that those bytes
// outgrow fails the copy as it fails a write, whether the kernel copies
// them or the program does.
TEST(DiskFaultBinaryTest, APageOutgrowingTheLimitWhileItsFirstBytesAreCopiedKeepsThePreviousPage) {
  const std::string padding = "<!-- " + std::string(256 * 1024, '=') + " -->\r\n";
  struct Case {
    const char* name;
    const char* how;
  };
  const std::vector<Case> cases = {{"copied by the kernel", ""}, {"copied by the program", "refuse"}};
  TempDir tmp;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path dir = tmp.path() / c.name;
    makeSample(dir);
    const fs::path history = dir / "TEMPLATES" / "HISTORY.hta";
    writeFile(history, padding + readFile(history));
    const RunResult full = runBinary(WEBTALLY_BINARY, {"all"}, dir.string(), kPlainOutput, kNoColourForcing);
    ASSERT_EQ(full.status, 0) << full.out << full.err;
    // The page now differs from the one written only at its end.
    writeFile(history, readFile(history) + "<!-- one line more -->\r\n");
    const auto before = outputFiles(dir);

    std::map<std::string, std::string> env = kernelCopy(c.how);
    env["TZ"] = "UTC0";
    const RunResult r = runBinaryWith(WEBTALLY_BINARY, {"all"}, dir.string(), env, kNoColourForcing,
                                      StandardOutput::captured, RunLimits{.fileKiB = 64});
    EXPECT_EQ(r.status, 101) << r.out << r.err;
    EXPECT_EQ(r.err, "Runtime error 101 at write of WWW\\HISTORY.htm (" + std::string(std::strerror(EFBIG)) + ").\n");
    EXPECT_EQ(outputFiles(dir), before);  // no temporary file either
  }
}

// Runs webtally as a user that permission bits apply to: as root (whom
// they do not stop) through setpriv as the unprivileged user 65534, who is
// then made the owner of the BBS directory; otherwise as this user.
class AccessDeniedTest : public ::testing::Test {
 protected:
  static constexpr uid_t kNobody = 65534;

  void SetUp() override {
    asRoot_ = ::geteuid() == 0;
    if (asRoot_ && ::access("/usr/bin/setpriv", X_OK) != 0) {
      GTEST_SKIP() << "running as root without /usr/bin/setpriv: cannot run as a user file permissions apply to";
    }
  }

  // Gives the BBS tree to the user the program runs as.
  void handOver(const fs::path& dir) {
    if (!asRoot_) return;
    ASSERT_EQ(::chown(dir.c_str(), kNobody, kNobody), 0) << std::strerror(errno);
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
      ASSERT_EQ(::chown(entry.path().c_str(), kNobody, kNobody), 0) << entry.path() << ": " << std::strerror(errno);
    }
  }

  RunResult run(const fs::path& dir, const std::vector<std::string>& args,
                const std::map<std::string, std::string>& env = kPlainOutput) {
    if (!asRoot_) return runBinary(WEBTALLY_BINARY, args, dir.string(), env, kNoColourForcing);
    const std::string id = std::to_string(kNobody);
    std::vector<std::string> all = {"--reuid=" + id, "--regid=" + id, "--clear-groups", WEBTALLY_BINARY};
    all.insert(all.end(), args.begin(), args.end());
    return runBinary("/usr/bin/setpriv", all, dir.string(), env, kNoColourForcing);
  }

  // Gives the tree to the test user and runs webtally there once: the
  // reason when it cannot run as that user at all (the build tree may be
  // out of its reach), else nothing.
  std::optional<std::string> handOverAndProbe(const fs::path& dir) {
    handOver(dir);
    const RunResult probe = run(dir, {"users"});
    if (probe.status != 0) return "webtally cannot run as the test user: " + probe.out + probe.err;
    return std::nullopt;
  }

  // A kept-callers sample in `dir`, handed to the test user and run once
  // so that its kept file exists, whose kept file (`kept`) is then given
  // to root with `mode`. Skips where that cannot be made.
  void giveKeptFileToRoot(const fs::path& dir, mode_t mode, std::map<std::string, std::string>& env, fs::path& kept) {
    if (!asRoot_) GTEST_SKIP() << "only root can give the kept file to another user";
    env = makeKeptSample(dir);
    if (const auto why = handOverAndProbe(dir)) GTEST_SKIP() << *why;
    const RunResult made = run(dir, {"lastcall"}, env);
    ASSERT_EQ(made.err, "");
    kept = keptFileIn(dir);
    ASSERT_FALSE(kept.empty());
    ASSERT_EQ(::chown(kept.c_str(), 0, 0), 0);
    ASSERT_EQ(::chmod(kept.c_str(), mode), 0);
  }

  // The name of the user the program runs as.
  std::string userName() const {
    const passwd* entry = ::getpwuid(asRoot_ ? kNobody : ::geteuid());
    return entry != nullptr ? entry->pw_name : std::to_string(asRoot_ ? kNobody : ::geteuid());
  }

  bool asRoot_ = false;
};

TEST_F(AccessDeniedTest, UnreadableDataFileOrUnwritableOutputIsError5AndWritesNothing) {
  struct Case {
    const char* name;
    const char* path;  // made inaccessible
    fs::perms perms;
    std::string report;
  };
  const std::vector<Case> cases = {
      {"USERS.DAT unreadable", "BBS/DATA/USERS.DAT", fs::perms::none,
       "Runtime error 5 at open of BBS\\DATA\\USERS.DAT (" + std::string(std::strerror(EACCES)) + ")."},
      // The temporary page cannot be made in the output directory.
      {"output directory read-only", "WWW",
       fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read | fs::perms::group_exec |
           fs::perms::others_read | fs::perms::others_exec,
       "Runtime error 5 at create of WWW\\USERS.htm (can't create a file in WWW\\: " +
           std::string(std::strerror(EACCES)) + ")."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir tmp;
    const fs::path dir = tmp.path() / "bbs";
    makeSample(dir);
    if (const auto why = handOverAndProbe(dir)) GTEST_SKIP() << *why;
    for (const char* page : kPages) writeFile(dir / "WWW" / page, std::string("yesterday's ") + page + "\r\n");

    fs::permissions(dir / c.path, c.perms);
    const RunResult r = run(dir, {"all"});
    fs::permissions(dir / c.path, fs::perms::owner_all);  // so that TempDir can clean up as any user

    EXPECT_EQ(r.status, 5) << r.out << r.err;
    EXPECT_TRUE(endsWith(r.out, "\n\ngenerating userlist... \n")) << r.out;
    // A directory that refuses a new file is named, with the user refused;
    // so is a file that may not be read.
    const std::string user = userName();
    std::string hint = "  running as user " + user + ", who may not read " + (dir / c.path).string() + ": give " +
                       user + " read access to it (chmod, or a group of that user), or run as a user who has it\n";
    if (std::string(c.path) == "WWW") {
      hint = "  running as user " + user + ", who may not write in " + (dir / "WWW").string() + ": give " + user +
             " write access to it (chown or chmod), or run as a user who has it\n";
    }
    EXPECT_EQ(r.err, c.report + "\n" + hint);
    EXPECT_EQ(outputFiles(dir), yesterdaysPages());
  }
}

TEST_F(AccessDeniedTest, AReplacedPageKeepsItsOwnerAndGroupOrSaysWhatItLost) {
  if (!asRoot_) GTEST_SKIP() << "only root can give a page to another user and run as another";
  TempDir tmp;
  const fs::path dir = tmp.path() / "bbs";
  makeSample(dir);
  const fs::path page = dir / "WWW" / "USERS.htm";

  // Root keeps a page that the web server reads through its group as it
  // was: owner, group and mode.
  ASSERT_EQ(::chown(page.c_str(), 0, kNobody), 0);
  ASSERT_EQ(::chmod(page.c_str(), 0640), 0);
  RunResult r = runBinary(WEBTALLY_BINARY, {"users"}, dir.string(), kPlainOutput, kNoColourForcing);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  struct stat st {};
  ASSERT_EQ(::stat(page.c_str(), &st), 0);
  EXPECT_NE(readFile(page), "yesterday's USERS.htm\r\n");
  EXPECT_EQ(st.st_uid, 0u);
  EXPECT_EQ(st.st_gid, kNobody);
  EXPECT_EQ(st.st_mode & 07777, 0640u);

  // Another user may not give the new page to root: the page is replaced
  // all the same, and the run says on standard error what changed.
  if (const auto why = handOverAndProbe(dir)) GTEST_SKIP() << *why;
  writeFile(page, "old");
  ASSERT_EQ(::chown(page.c_str(), 0, 0), 0);
  ASSERT_EQ(::chmod(page.c_str(), 0644), 0);
  r = run(dir, {"users"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err,
            "warning: WWW\\USERS.htm: its owner root (0) could not be kept: the owner is now nobody (65534); its "
            "group root (0) could not be kept: the group is now nogroup (65534)\n"
            "  run webtally as root, or as the file's owner and a member of its group, to keep them; or set them "
            "again with chown or chgrp\n");
  ASSERT_EQ(::stat(page.c_str(), &st), 0);
  EXPECT_NE(readFile(page), "old");
  EXPECT_EQ(st.st_uid, kNobody);

  // The feed's files are written as the pages are, and told of alike.
  const fs::path feed = dir / "WWW" / "board.json";
  writeFile(feed, "old");
  ASSERT_EQ(::chown(feed.c_str(), 0, 0), 0);
  // The month's top lists of the feed are counted in a state directory of
  // the user's own, named from the root: the way there is open to them.
  std::map<std::string, std::string> env = kPlainOutput;
  env["XDG_STATE_HOME"] = (dir / "state").string();
  fs::create_directories(dir / "state");
  ASSERT_EQ(::chown((dir / "state").c_str(), kNobody, kNobody), 0);
  fs::permissions(dir.parent_path(), fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
  r = run(dir, {"json"}, env);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err.rfind("warning: WWW\\board.json: its owner root (0) could not be kept", 0), 0u) << r.err;
}

TEST_F(AccessDeniedTest, ADataDirectoryClosedToTheUserIsAccessDeniedNotMissing) {
  // Renegade's configuration names the directory rightly: what stands in
  // the way is its permission, and that is what the run says.
  struct Case {
    const char* word;
    int status;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"users", 0, "can't look in BBS\\DATA\\ for USERS.DAT (access denied), skipping...\n"},
      {"history", 255, "can't look in BBS\\DATA\\ for HISTORY.DAT (access denied)! \n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    TempDir tmp;
    const fs::path dir = tmp.path() / "bbs";
    makeSample(dir);
    if (const auto why = handOverAndProbe(dir)) GTEST_SKIP() << *why;

    fs::permissions(dir / "BBS" / "DATA", fs::perms::owner_read | fs::perms::owner_write);
    const RunResult r = run(dir, {c.word});
    const RunResult check = run(dir, {"check"});
    fs::permissions(dir / "BBS" / "DATA", fs::perms::owner_all);
    // check says what the run says, not that the directory is missing.
    EXPECT_EQ(check.status, 1) << check.out << check.err;
    const std::string said = c.message.substr(0, c.message.find(" (access denied)") + 16);
    EXPECT_NE(check.err.find("problem: " + said + "\n"), std::string::npos) << check.err;
    EXPECT_EQ(check.err.find("does not exist"), std::string::npos) << check.err;
    EXPECT_NE(check.out.find("data directory        BBS\\DATA\\ = " + fs::canonical(dir).string() +
                             "/BBS/DATA  access denied\n"),
              std::string::npos)
        << check.out;
    EXPECT_EQ(r.status, c.status) << r.out << r.err;
    EXPECT_EQ(r.err.substr(0, c.message.size()), c.message) << r.err;
    const std::string hint =
        "  " + fs::canonical(dir).string() + "/BBS/DATA: the user webtally runs as needs search permission (x) on it";
    EXPECT_NE(r.err.find(hint), std::string::npos) << r.err;
  }
}

TEST_F(AccessDeniedTest, AReadOnlyOutputDirectoryIsAProblemForEveryFileARunWrites) {
  TempDir tmp;
  const fs::path dir = tmp.path() / "bbs";
  makeSample(dir);
  if (const auto why = handOverAndProbe(dir)) GTEST_SKIP() << *why;
  fs::permissions(dir / "WWW", fs::perms::owner_read | fs::perms::owner_exec);
  const RunResult check = run(dir, {"check"});
  const RunResult json = run(dir, {"json"});
  fs::permissions(dir / "WWW", fs::perms::owner_all);

  EXPECT_EQ(check.status, 1) << check.out << check.err;
  EXPECT_EQ(json.status, 5) << json.out << json.err;
  for (const char* file : {"USERS.htm", "BBSLIST.htm", "LASTCALL.htm", "NODELIST.htm", "HISTORY.htm", "INDEX.htm",
                           "board.json", "users.json"}) {
    SCOPED_TRACE(file);
    const std::string refusal = "Runtime error 5 at create of WWW\\" + std::string(file) +
                                " (can't create a file in WWW\\: " + std::strerror(EACCES) + ")";
    EXPECT_NE(check.err.find("problem: " + refusal + ".\n"), std::string::npos) << check.err;
  }
  // The feed's run stops before it begins either file.
  EXPECT_EQ(json.err.rfind("Runtime error 5 at create of WWW\\board.json", 0), 0u) << json.err;
  EXPECT_EQ(json.out.find("generating board.json"), std::string::npos) << json.out;
}

TEST_F(AccessDeniedTest, APageOfAnotherUserInAStickyDirectoryIsAProblemForCheckAsForTheRun) {
  if (!asRoot_) GTEST_SKIP() << "only root can give a page to another user";
  // In a sticky directory (as /tmp is) only a file's owner may replace it:
  // the run cannot write the page, and check says so beforehand.
  TempDir tmp;
  const fs::path dir = tmp.path() / "bbs";
  makeSample(dir);
  if (const auto why = handOverAndProbe(dir)) GTEST_SKIP() << *why;
  ASSERT_EQ(::chown((dir / "WWW").c_str(), 0, 0), 0);
  ASSERT_EQ(::chmod((dir / "WWW").c_str(), 01777), 0);
  ASSERT_EQ(::chown((dir / "WWW" / "USERS.htm").c_str(), 0, 0), 0);
  const std::string before = readFile(dir / "WWW" / "USERS.htm");

  const RunResult check = run(dir, {"check"});
  const RunResult r = run(dir, {"users"});
  const std::string refusal = "create of WWW\\USERS.htm (can't replace it: " + std::string(std::strerror(EPERM)) + ")";
  EXPECT_EQ(check.status, 1) << check.out << check.err;
  EXPECT_NE(check.err.find("problem: Runtime error 5 at " + refusal), std::string::npos) << check.err;
  EXPECT_EQ(r.status, 5) << r.out << r.err;
  EXPECT_EQ(r.err, "Runtime error 5 at " + refusal + ".\n");
  EXPECT_EQ(readFile(dir / "WWW" / "USERS.htm"), before);
}

// A kept file the run cannot read (another user's, mode 0600) is not
// damage: it is reported and left as it is, and the page is built from
// LASTON.DAT.
TEST_F(AccessDeniedTest, AKeptFileThatCannotBeReadIsLeftAsItIs) {
  TempDir tmp;
  const fs::path dir = tmp.path() / "bbs";
  std::map<std::string, std::string> env;
  fs::path kept;
  giveKeptFileToRoot(dir, 0600, env, kept);
  if (IsSkipped() || HasFatalFailure()) return;
  const std::string before = readFile(kept);

  const RunResult r = run(dir, {"lastcall"}, env);
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string denied = std::strerror(EACCES);
  EXPECT_EQ(
      r.err.rfind("can't read the kept callers in " + fs::canonical(kept).string() + ": Runtime error 5 at open of " +
                      kept.string() + " (" + denied + ").\n  the file is left as it is",
                  0),
      0u)
      << r.err;
  EXPECT_EQ(readFile(kept), before);
  EXPECT_FALSE(fs::exists(kept.string() + ".bad"));
  EXPECT_NE(readFile(dir / "WWW" / "LASTCALL.htm"), "yesterday's LASTCALL.htm\r\n");

  const RunResult check = run(dir, {"check"}, env);
  EXPECT_EQ(check.status, 1);
  EXPECT_NE(check.err.find("problem: can't read the kept callers: Runtime error 5 at open of " + kept.string()),
            std::string::npos)
      << check.err;
}

// A kept file replaced by a user who cannot give it its owner back warns
// as a page does.
TEST_F(AccessDeniedTest, AKeptFileThatLosesItsOwnerSaysSo) {
  TempDir tmp;
  const fs::path dir = tmp.path() / "bbs";
  std::map<std::string, std::string> env;
  fs::path kept;
  giveKeptFileToRoot(dir, 0644, env, kept);
  if (IsSkipped() || HasFatalFailure()) return;
  // A new call, so that the kept file changes: its first call again with
  // another logon time (offset 81).
  const fs::path laston = dir / "BBS" / "DATA" / "LASTON.DAT";
  std::string calls = readFile(laston);
  std::string call = calls.substr(0, 128);
  call[84] = static_cast<char>(call[84] ^ 0x01);
  writeFile(laston, calls + call);
  const RunResult r = run(dir, {"lastcall"}, env);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err.rfind("warning: " + fs::canonical(kept).string() + ": its owner root (0) could not be kept", 0), 0u)
      << r.err;
  EXPECT_NE(r.err.find("\n  run webtally as root, or as the file's owner"), std::string::npos) << r.err;
}

// A settings folder the run may not change (another user's): the calls an
// earlier version kept there are taken in, but the file cannot be
// removed. The run warns of it and check names it as a problem, both with
// one hint.
TEST_F(AccessDeniedTest, AFormerKeptFileThatCannotBeRemovedIsAProblemForCheckAsForTheRun) {
  TempDir tmp;
  const fs::path dir = tmp.path() / "bbs";
  const auto env = makeKeptSample(dir);
  writeFile(dir / "webtally-callers.dat", readFile(dir / "BBS" / "DATA" / "LASTON.DAT").substr(0, 128));
  if (const auto why = handOverAndProbe(dir)) GTEST_SKIP() << *why;
  fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read | fs::perms::group_exec |
                           fs::perms::others_read | fs::perms::others_exec);
  const RunResult check = run(dir, {"check"}, env);
  const RunResult r = run(dir, {"lastcall"}, env);
  fs::permissions(dir, fs::perms::owner_all);
  const fs::path kept = keptFileIn(dir);
  ASSERT_FALSE(kept.empty());
  const std::string former = fs::canonical(dir / "webtally-callers.dat").string();
  const std::string hint = "its callers are kept in " + fs::canonical(kept).string() +
                           " now; remove it, or let webtally write in the directory of webtally.cfg\n";
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err.rfind("warning: can't remove " + former + ": Runtime error 5 at delete of webtally-callers.dat", 0),
            0u)
      << r.err;
  EXPECT_NE(r.err.find("\n  " + hint), std::string::npos) << r.err;
  EXPECT_EQ(check.status, 1) << check.out << check.err;
  EXPECT_NE(check.err.find("  problem: can't remove " + former + ": Runtime error 5 at create of webtally-callers.dat"),
            std::string::npos)
      << check.err;
  EXPECT_NE(check.err.find("\n    " + hint), std::string::npos) << check.err;
}

}  // namespace
