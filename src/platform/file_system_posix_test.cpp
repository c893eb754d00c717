#include "platform/file_system_posix.h"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/process_exit.h"
#include "support/fake_environment.h"

namespace webtally {
namespace {

namespace fs = std::filesystem;

// A scratch directory named through a drive letter, so names need not
// depend on the current directory.
class PosixFileSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = fs::temp_directory_path() / ("webtally_fs_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root);
    fs::create_directories(root / "Www");
    env.set("WEBTALLY_DRIVE_W", root.string());
  }
  void TearDown() override { fs::remove_all(root); }

  static std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::vector<std::string> namesIn(const fs::path& dir) const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path root;
  FakeEnvironment env;
  PosixFileSystem files{env};
};

TEST_F(PosixFileSystemTest, ReplacesAPageInPlaceKeepingItsPermissions) {
  { std::ofstream(root / "Www" / "Users.htm") << "old"; }
  ::chmod((root / "Www" / "Users.htm").c_str(), 0644);
  auto out = files.createReplacing("W:\\WWW\\USERS.htm");
  out->write("new ");
  out->write("page");
  EXPECT_EQ(slurp(root / "Www" / "Users.htm"), "old");  // untouched until complete
  out->commit();
  EXPECT_EQ(slurp(root / "Www" / "Users.htm"), "new page");
  EXPECT_EQ(namesIn(root / "Www"), std::vector<std::string>{"Users.htm"});
  struct stat st {};
  ASSERT_EQ(::stat((root / "Www" / "Users.htm").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0644u);
}

TEST_F(PosixFileSystemTest, AnUnfinishedPageLeavesNothingBehind) {
  { std::ofstream(root / "Www" / "HISTORY.htm") << "old"; }
  {
    auto out = files.createReplacing("W:/www/history.htm");
    out->write("half a page");
  }
  EXPECT_EQ(slurp(root / "Www" / "HISTORY.htm"), "old");
  EXPECT_EQ(namesIn(root / "Www"), std::vector<std::string>{"HISTORY.htm"});
}

TEST_F(PosixFileSystemTest, ReadsFilesFoundInAnyLetterCase) {
  fs::create_directories(root / "DATA");
  { std::ofstream(root / "DATA" / "USERS.DAT", std::ios::binary) << "abcdef"; }
  EXPECT_TRUE(files.fileExists("w:\\data\\users.dat"));
  EXPECT_FALSE(files.fileExists("W:\\DATA"));
  EXPECT_TRUE(files.directoryExists("W:\\Data\\"));
  auto in = files.openRead("W:\\data\\Users.Dat");
  EXPECT_EQ(in->size(), 6u);
  std::uint8_t buf[4];
  EXPECT_EQ(in->readAt(4, buf), 2u);
  EXPECT_EQ(buf[0], 'e');
}

TEST_F(PosixFileSystemTest, CreatingInAMissingDirectoryIsPathNotFound) {
  try {
    files.createReplacing("W:\\NOPE\\USERS.htm");
    FAIL();
  } catch (const ProcessExit& e) {
    EXPECT_EQ(e.status(), 3);
    EXPECT_EQ(e.text(), "Runtime error 3 at create of W:\\NOPE\\USERS.htm (directory not found).");
  }
}

}  // namespace
}  // namespace webtally

namespace webtally {
namespace {

TEST_F(PosixFileSystemTest, MakesADirectoryInsideAnExistingOne) {
  files.createDirectory("W:\\WWW\\TEMPLATES\\");
  EXPECT_TRUE(fs::is_directory(root / "Www" / "TEMPLATES"));
  EXPECT_TRUE(files.directoryExists("w:\\www\\templates"));

  struct Case {
    const char* name;
    int status;
  };
  const std::vector<Case> failures = {
      {"W:\\WWW\\TEMPLATES", dos_error::accessDenied},  // exists already
      {"W:\\NOPE\\TEMPLATES", dos_error::pathNotFound},
  };
  for (const Case& c : failures) {
    SCOPED_TRACE(c.name);
    try {
      files.createDirectory(c.name);
      ADD_FAILURE() << "no failure";
    } catch (const ProcessExit& e) {
      EXPECT_EQ(e.status(), c.status);
      EXPECT_NE(e.text().find(std::string("mkdir of ") + c.name), std::string::npos) << e.text();
    }
  }
}

}  // namespace
}  // namespace webtally
