/*
 * Checks that the in-memory file tree behaves like a DOS disk laid over POSIX host paths. Tests
 * plant files by host path, act on them through DOS-style names, then compare contents, file
 * lists, identities and stamps. Writes go through an output object whose bytes reach the target at
 * commit, so several tests look at the tree before and after that call. Failures arrive as
 * ProcessExit carrying a DOS error number.
 */
#include "support/memory_file_system.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/process_exit.h"
#include "support/fake_environment.h"

namespace webtally {
namespace {

// The tree keeps a reference to the environment, so env must stay declared before fs: members are
// built in declaration order and destroyed in reverse.
class MemoryFileSystemTest : public ::testing::Test {
 protected:
  FakeEnvironment env{{{"WEBTALLY_DRIVE_C", "/dos/c"}}};
  MemoryFileSystem fs{env, "/bbs"};
};

TEST_F(MemoryFileSystemTest, FindsFilesAndDirectoriesByDosNames) {
  fs.addFile("/dos/c/RG/RENEGADE.DAT", "x");
  fs.addFile("/bbs/webtally.cfg", "y");
  // Drive C maps to /dos/c, and the lower-case rest of the name has to match RG/RENEGADE.DAT
  // whatever its case.
  EXPECT_TRUE(fs.fileExists("C:\\rg\\renegade.dat"));
  EXPECT_TRUE(fs.fileExists("webtally.cfg"));
  EXPECT_FALSE(fs.fileExists("C:\\RG"));
  EXPECT_TRUE(fs.directoryExists("C:\\RG\\"));
  EXPECT_TRUE(fs.directoryExists("c:\\rg"));
  EXPECT_TRUE(fs.directoryExists(""));  // the root
  EXPECT_FALSE(fs.directoryExists("C:\\RG\\RENEGADE.DAT"));
  // The environment maps drive C alone, so D has no directory behind it.
  EXPECT_FALSE(fs.directoryExists("D:\\"));
}

TEST_F(MemoryFileSystemTest, OutputReplacesTargetOnlyOnCommit) {
  fs.addFile("/bbs/www/Users.htm", "old");
  {
    auto out = fs.createReplacing("WWW\\USERS.htm", LinkHandling::replaceLink);
    out->write("new");
    EXPECT_EQ(fs.contents("/bbs/www/Users.htm"), "old");
    out->commit();
  }
  EXPECT_EQ(fs.contents("/bbs/www/Users.htm"), "new");
  // One path in the list means the commit left no second file behind, and the target kept its own
  // spelling, Users.htm, rather than the USERS.htm asked for.
  EXPECT_EQ(fs.filePaths(), std::vector<std::string>{"/bbs/www/Users.htm"});
  {
    auto out = fs.createReplacing("WWW\\USERS.htm", LinkHandling::replaceLink);
    out->write("lost");
  }  // dropped without commit
  EXPECT_EQ(fs.contents("/bbs/www/Users.htm"), "new");
  EXPECT_EQ(fs.filePaths().size(), 1u);
}

TEST_F(MemoryFileSystemTest, ACommitOfTheSameBytesLeavesTheFileAlone) {
  fs.addFile("/bbs/www/Users.htm", "page");
  // The two commits of "page" match what the file holds, the first "other" replaces it, and the
  // second "other" matches again: four commits, one replacement.
  for (const char* bytes : {"page", "page", "other", "other"}) {
    auto out = fs.createReplacing("WWW\\USERS.htm", LinkHandling::replaceLink);
    out->write(bytes);
    out->commit();
  }
  EXPECT_EQ(fs.contents("/bbs/www/Users.htm"), "other");
  EXPECT_EQ(fs.replacements("/bbs/www/Users.htm"), 1);
  EXPECT_EQ(fs.filePaths(), std::vector<std::string>{"/bbs/www/Users.htm"});
}

TEST_F(MemoryFileSystemTest, FailsTheChosenOperation) {
  fs.addFile("/bbs/a", "abc");
  // Counting starts at this call, so the open is the first operation and the read after it the
  // second.
  fs.failOperation(2, dos_error::readError);
  auto in = fs.openRead("a");  // operation 1
  std::uint8_t buf[3];
  try {
    in->readAt(0, buf);  // operation 2
    FAIL() << "expected a failure";
  } catch (const ProcessExit& e) {
    EXPECT_EQ(e.status(), 100);
    EXPECT_EQ(e.text(), "Runtime error 100 at read of a (injected failure).");
  }
  EXPECT_EQ(in->readAt(0, buf), 3u);  // only that one operation fails
}

TEST_F(MemoryFileSystemTest, OpeningAMissingFileIsFileNotFound) {
  try {
    fs.openRead("NOPE.DAT");
    FAIL() << "expected a failure";
  } catch (const ProcessExit& e) {
    EXPECT_EQ(e.status(), 2);
  }
}

TEST_F(MemoryFileSystemTest, ANameHoldingANulByteIsNeverCreated) {
  // As on a real system, which would cut the name at the NUL.
  fs.addFile("/bbs/www/USERS.DAT", "users");
  // The NUL is appended as a char, because a string literal would end at it. Cut there, the name
  // would be that of the existing USERS.DAT.
  const std::string cut = std::string("WWW\\USERS.DAT") + '\0';
  struct Case {
    const char* name;
    std::function<void()> run;
  };
  const std::vector<Case> cases = {
      {"createReplacing", [&] { fs.createReplacing(cut + ".htm", LinkHandling::replaceLink)->commit(); }},
      {"createDirectory", [&] { fs.createDirectory(cut + "\\NEW"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      c.run();
      // Unlike FAIL, this doesn't leave the test, so the remaining case still runs.
      ADD_FAILURE() << "no failure";
    } catch (const ProcessExit& e) {
      EXPECT_EQ(e.status(), dos_error::pathNotFound);
    }
    EXPECT_EQ(fs.filePaths(), std::vector<std::string>{"/bbs/www/USERS.DAT"});
    EXPECT_FALSE(fs.directoryExists(cut + "\\NEW"));
  }
  EXPECT_FALSE(fs.fileExists(cut));
  EXPECT_EQ(fs.identity(cut), std::nullopt);
}

TEST_F(MemoryFileSystemTest, IdentityIsTheSameForEverySpellingOfOneFile) {
  fs.addFile("/bbs/www/USERS.htm", "page");
  fs.addFile("/bbs/www/OTHER.htm", "page");
  const auto page = fs.identity("WWW\\USERS.htm");
  // Without this stop, two missing identities would compare equal below and the test would pass
  // for nothing.
  ASSERT_TRUE(page);
  EXPECT_EQ(fs.identity("www/users.HTM"), page);
  EXPECT_EQ(fs.identity("/bbs/www/USERS.htm"), page);
  // Both files hold the same bytes, so identity can't come from content.
  EXPECT_NE(fs.identity("WWW\\OTHER.htm"), page);
  EXPECT_EQ(fs.identity("WWW\\MISSING.htm"), std::nullopt);
}

// What a watcher sees of each kind of write, as a disk shows it: a write
// in place keeps the file and changes its stamp; a commit of other bytes
// puts a new file in its place; a commit of the same bytes, nothing; a
// rename takes both along.
TEST_F(MemoryFileSystemTest, EveryWriteChangesTheStampAndAReplacementTheIdentity) {
  struct Case {
    const char* name;
    std::function<void()> change;
    const char* nameAfter;
    bool sameIdentity;
    bool sameStamp;
  };
  const std::vector<Case> cases = {
      {"a write in place", [&] { fs.addFile("/bbs/DATA/USERS.DAT", "users!"); }, "DATA\\USERS.DAT", true, false},
      {"a commit of other bytes",
       [&] {
         auto out = fs.createReplacing("DATA\\USERS.DAT", LinkHandling::replaceLink);
         // As long as "users", so the stamp can't differ by size alone.
         out->write("other");
         out->commit();
       },
       "DATA\\USERS.DAT", false, false},
      {"a commit of the same bytes",
       [&] {
         auto out = fs.createReplacing("DATA\\USERS.DAT", LinkHandling::replaceLink);
         out->write("users");
         out->commit();
       },
       "DATA\\USERS.DAT", true, true},
      {"a rename", [&] { fs.renameFile("DATA\\USERS.DAT", "DATA\\USERS.BAD"); }, "DATA\\USERS.BAD", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The rename case leaves USERS.BAD behind; removing it and writing "users" again gives each
    // case the same start, whatever their order.
    fs.removeFile("/bbs/DATA/USERS.BAD");
    fs.addFile("/bbs/DATA/USERS.DAT", "users");
    const auto identity = fs.identity("DATA\\USERS.DAT");
    // Spelled in another case than the name above, so the stamp lookup has to ignore case too.
    const auto stamp = fs.stamp("data\\users.dat");
    ASSERT_TRUE(stamp);
    EXPECT_EQ(stamp->size, 5u);
    c.change();
    EXPECT_EQ(fs.identity(c.nameAfter) == identity, c.sameIdentity);
    EXPECT_EQ(fs.stamp(c.nameAfter)->identity, fs.identity(c.nameAfter));
    EXPECT_EQ(fs.stamp(c.nameAfter) == stamp, c.sameStamp);
  }
  EXPECT_EQ(fs.stamp("DATA\\MISSING.DAT"), std::nullopt);
  ASSERT_TRUE(fs.stamp("DATA"));
  EXPECT_TRUE(fs.stamp("DATA")->directory);
}

}  // namespace
}  // namespace webtally
