// What HostFileSystem does alike on every system, run against the real
// file system of the one it is built for. What only one system does (its
// permissions, its devices, its long names) is tested beside its own
// implementation.

#include "platform/host_file_system.h"

#include <filesystem>
#include <fstream>
#include <functional>

#include <gtest/gtest.h>

#include "base/process_exit.h"
#include "support/scratch_drive.h"

namespace webtally {
namespace {

namespace fs = std::filesystem;

// Every test runs in a scratch directory of its own.
class HostFileSystemContract : public ScratchDriveTest {};

TEST_F(HostFileSystemContract, AnUnfinishedPageLeavesNothingBehind) {
  { std::ofstream(root / "Www" / "HISTORY.htm") << "old"; }
  {
    auto out = files.createReplacing("W:/www/history.htm", LinkHandling::replaceLink);
    out->write("half a page");
  }
  EXPECT_EQ(slurp(root / "Www" / "HISTORY.htm"), "old");
  EXPECT_EQ(namesIn(root / "Www"), std::vector<std::string>{"HISTORY.htm"});
}

// A damaged file is set aside under a new name: it keeps its bytes, and
// whatever already has that name is never replaced.
TEST_F(HostFileSystemContract, RenamingAFileNeverReplacesAnother) {
  { std::ofstream(root / "Www" / "Kept.dat") << "kept"; }
  files.renameFile("W:\\WWW\\KEPT.DAT", "W:\\WWW\\Kept.dat.bad");
  EXPECT_EQ(namesIn(root / "Www"), std::vector<std::string>{"Kept.dat.bad"});
  EXPECT_EQ(slurp(root / "Www" / "Kept.dat.bad"), "kept");

  { std::ofstream(root / "Www" / "Kept.dat") << "new"; }
  try {
    files.renameFile("W:\\WWW\\Kept.dat", "W:\\WWW\\Kept.dat.bad");
    ADD_FAILURE() << "an existing name was replaced";
  } catch (const ProcessExit& e) {
    EXPECT_EQ(e.status(), dos_error::accessDenied);
  }
  EXPECT_EQ(slurp(root / "Www" / "Kept.dat"), "new");
  EXPECT_EQ(slurp(root / "Www" / "Kept.dat.bad"), "kept");
  EXPECT_THROW(files.renameFile("W:\\WWW\\NONE.DAT", "W:\\WWW\\X"), ProcessExit);
  fs::create_directories(root / "Www" / "Dir");
  EXPECT_THROW(files.renameFile("W:\\WWW\\DIR", "W:\\WWW\\Y"), ProcessExit);
}

TEST_F(HostFileSystemContract, ReadsFilesFoundInAnyLetterCase) {
  fs::create_directories(root / "DATA");
  { std::ofstream(root / "DATA" / "USERS.DAT", std::ios::binary) << "abcdef"; }
  EXPECT_TRUE(files.fileExists("w:\\data\\users.dat"));
  EXPECT_TRUE(files.fileExists("w:data/users.dat"));
  EXPECT_FALSE(files.fileExists("W:\\DATA"));
  EXPECT_FALSE(files.fileExists("W:\\DATA\\NONE.DAT"));
  EXPECT_TRUE(files.directoryExists("W:\\Data\\"));
  EXPECT_TRUE(files.directoryExists("W:"));
  EXPECT_FALSE(files.directoryExists("W:\\DATA\\USERS.DAT"));
  auto in = files.openRead("W:\\data\\Users.Dat");
  EXPECT_EQ(in->size(), 6u);
  std::uint8_t buf[4];
  EXPECT_EQ(in->readAt(4, buf), 2u);
  EXPECT_EQ(buf[0], 'e');
  EXPECT_EQ(in->readAt(6, buf), 0u);
  EXPECT_EQ(in->readAt(100, buf), 0u);
}

TEST_F(HostFileSystemContract, CreatingInAMissingDirectoryIsPathNotFound) {
  std::string report;
  EXPECT_EQ(failureOf([&] { files.createReplacing("W:\\NOPE\\USERS.htm", LinkHandling::replaceLink); }, &report),
            dos_error::pathNotFound);
  EXPECT_EQ(report, "Runtime error 3 at create of W:\\NOPE\\USERS.htm (directory not found).");
  // A drive mapped to a directory that is not there.
  env.set("WEBTALLY_DRIVE_Q", (root / "gone").string());
  EXPECT_EQ(failureOf([&] { files.createReplacing("Q:\\USERS.htm", LinkHandling::replaceLink); }, &report),
            dos_error::pathNotFound);
  EXPECT_EQ(report, "Runtime error 3 at create of Q:\\USERS.htm (directory not found).");
}

TEST_F(HostFileSystemContract, MakesADirectoryInsideAnExistingOne) {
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
    std::string report;
    EXPECT_EQ(failureOf([&] { files.createDirectory(c.name); }, &report), c.status);
    EXPECT_NE(report.find(std::string("mkdir of ") + c.name), std::string::npos) << report;
  }
}

TEST_F(HostFileSystemContract, ANameHoldingANulByteIsNeverFoundNorCreated) {
  // The system would read each name only up to the NUL, and so find or
  // replace USERS.DAT, or make the directory Www.
  { std::ofstream(root / "Www" / "USERS.DAT") << "users"; }
  const std::string users = std::string("W:\\WWW\\USERS.DAT") + '\0';
  struct Case {
    const char* name;
    std::function<void()> run;
    int status;  // 0: must not fail, and must find nothing
  };
  const std::vector<Case> cases = {
      {"fileExists", [&] { EXPECT_FALSE(files.fileExists(users + ".hta")); }, 0},
      {"directoryExists", [&] { EXPECT_FALSE(files.directoryExists(std::string("W:\\WWW") + '\0' + "X")); }, 0},
      {"identity", [&] { EXPECT_EQ(files.identity(users + ".hta"), std::nullopt); }, 0},
      {"openRead", [&] { files.openRead(users + ".hta"); }, dos_error::fileNotFound},
      {"createReplacing the link", [&] { files.createReplacing(users + ".htm", LinkHandling::replaceLink)->commit(); },
       dos_error::pathNotFound},
      {"createReplacing the target",
       [&] { files.createReplacing(users + ".htm", LinkHandling::replaceTarget)->commit(); }, dos_error::pathNotFound},
      {"createDirectory", [&] { files.createDirectory(std::string("W:\\WWW") + '\0' + "\\NEW"); },
       dos_error::pathNotFound},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(failureOf(c.run), c.status);
    EXPECT_EQ(slurp(root / "Www" / "USERS.DAT"), "users");
    EXPECT_EQ(namesIn(root / "Www"), std::vector<std::string>{"USERS.DAT"});
  }
}

TEST_F(HostFileSystemContract, IdentityTellsWhichNamesLeadToOneFile) {
  fs::create_directories(root / "DATA");
  { std::ofstream(root / "DATA" / "USERS.DAT") << "users"; }
  { std::ofstream(root / "DATA" / "OTHER.DAT") << "users"; }
  fs::create_hard_link(root / "DATA" / "USERS.DAT", root / "Www" / "hard.htm");
  const auto users = files.identity("W:\\DATA\\USERS.DAT");
  ASSERT_TRUE(users);
  struct Case {
    const char* name;
    bool same;
  };
  const std::vector<Case> cases = {
      {"w:\\data\\users.dat", true},
      {"W:\\WWW\\HARD.HTM", true},
      {"W:\\DATA\\OTHER.DAT", false},
      {"W:\\WWW\\missing.htm", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(files.identity(c.name) == users, c.same);
  }
  EXPECT_EQ(files.identity("W:\\WWW\\missing.htm"), std::nullopt);
}

}  // namespace
}  // namespace webtally
