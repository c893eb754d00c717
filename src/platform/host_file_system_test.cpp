// What HostFileSystem does alike on every system, run against the real
// file system of the one it is built for. What only one system does (its
// permissions, its devices, its long names) is tested beside its own
// implementation.

#include "platform/host_file_system.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string_view>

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

// A page written with the bytes it already holds is left alone: the same
// file, the same last-write time, no temporary file. Any other content
// replaces it.
TEST_F(HostFileSystemContract, APageThatComesOutTheSameIsLeftAsItIs) {
  const fs::path page = root / "Www" / "USERS.htm";
  const std::string big(200 * 1024 + 17, 'x');  // more than one block compared
  struct Case {
    const char* name;
    std::string old;
    std::string written;
    bool kept;
  };
  const Case cases[] = {
      {"the same bytes", "same page", "same page", true},
      {"the same bytes, several blocks", big, big, true},
      {"both empty", "", "", true},
      {"one byte differs in the last block", big, big.substr(0, big.size() - 1) + "y", false},
      {"a byte more", "same page", "same page!", false},
      {"a byte less", "same page", "same pag", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(page);
    { std::ofstream(page, std::ios::binary) << c.old; }
    // An old time, so that a replacement would show in the time as well.
    const auto old = fs::last_write_time(page) - std::chrono::hours(24 * 365);
    fs::last_write_time(page, old);
    const auto before = files.identity("W:\\WWW\\USERS.htm");
    ASSERT_TRUE(before);
    const auto stampBefore = files.stamp("W:\\WWW\\USERS.htm");
    ASSERT_TRUE(stampBefore);
    // In two writes, as pages are written in blocks.
    auto out = files.createReplacing("W:\\WWW\\USERS.htm", LinkHandling::replaceLink);
    out->write(std::string_view(c.written).substr(0, c.written.size() / 2));
    out->write(std::string_view(c.written).substr(c.written.size() / 2));
    out->commit();
    EXPECT_EQ(slurp(page), c.written);
    EXPECT_EQ(files.identity("W:\\WWW\\USERS.htm") == before, c.kept);
    EXPECT_EQ(fs::last_write_time(page) == old, c.kept);
    EXPECT_EQ(files.stamp("W:\\WWW\\USERS.htm") == stampBefore, c.kept);
    EXPECT_EQ(namesIn(root / "Www"), std::vector<std::string>{"USERS.htm"});
  }
}

// The sizes of the files in `dir` other than `page`: the temporary file
// of a page being written.
std::vector<std::uintmax_t> temporarySizesIn(const fs::path& dir, const std::string& page) {
  std::vector<std::uintmax_t> sizes;
  for (const auto& e : fs::directory_iterator(dir)) {
    if (e.path().filename() != page) sizes.push_back(fs::file_size(e.path()));
  }
  return sizes;
}

// 300,000 bytes, none alike from block to block.
std::string varied() {
  std::string bytes(300000, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 7919 + i / 4096) % 251);
  return bytes;
}

// While what is written may still come out as the old page, nothing goes
// into the temporary file; once it differs, the page comes out whole, the
// same bytes as a page written where there was none.
TEST_F(HostFileSystemContract, APageIsWrittenOnlyFromItsFirstDifference) {
  const fs::path page = root / "Www" / "USERS.htm";
  const std::string bytes = varied();
  std::string late = bytes;
  late[299000] = '!';
  std::string early = bytes;
  early[3] = '!';
  struct Case {
    const char* name;
    std::string old;
    std::string written;
    // How many of the writes of 100,000 bytes leave the temporary file
    // empty.
    std::size_t emptyFor;
  };
  const Case cases[] = {
      {"the same bytes", bytes, bytes, 3},
      {"a difference in the first block", bytes, early, 0},
      {"a difference in the last block", bytes, late, 2},
      {"the new page a prefix of the old", bytes, bytes.substr(0, 250000), 3},
      {"the old page a prefix of the new", bytes.substr(0, 150000), bytes, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(page);
    { std::ofstream(page, std::ios::binary) << c.old; }
    auto out = files.createReplacing("W:\\WWW\\USERS.htm", LinkHandling::replaceLink);
    for (std::size_t at = 0, n = 0; at < c.written.size(); at += 100000, ++n) {
      out->write(std::string_view(c.written).substr(at, 100000));
      if (n < c.emptyFor) {
        EXPECT_EQ(temporarySizesIn(root / "Www", "USERS.htm"), std::vector<std::uintmax_t>{0}) << "write " << n;
      }
    }
    out->commit();
    EXPECT_TRUE(slurp(page) == c.written);
    EXPECT_EQ(namesIn(root / "Www"), std::vector<std::string>{"USERS.htm"});
  }
}

// An old page that something writes in place while the new one is compared
// with it cannot lend its first bytes to the new one: they may no longer
// be the bytes compared. The page fails, and the old one stays as it was
// written.
TEST_F(HostFileSystemContract, APageWrittenInPlaceWhileComparedIsNotReplaced) {
  const fs::path page = root / "Www" / "USERS.htm";
  const std::string bytes = varied();
  std::string late = bytes;
  late[299000] = '!';
  struct Case {
    const char* name;
    std::string written;
  };
  const Case cases[] = {
      {"the new page differs later", late},
      {"the new page is the same", bytes},
      {"the new page is a prefix", bytes.substr(0, 200000)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(page);
    { std::ofstream(page, std::ios::binary) << bytes; }
    // An old time, so that the write in place shows in the time, as a
    // byte of the same size shows in nothing else.
    fs::last_write_time(page, fs::last_write_time(page) - std::chrono::hours(1));
    std::string text;
    const int status = failureOf(
        [&] {
          auto out = files.createReplacing("W:\\WWW\\USERS.htm", LinkHandling::replaceLink);
          out->write(std::string_view(c.written).substr(0, 100000));
          {
            std::fstream edit(page, std::ios::binary | std::ios::in | std::ios::out);
            edit.seekp(10);
            edit.put('#');
          }
          fs::last_write_time(page, fs::file_time_type::clock::now());
          for (std::size_t at = 100000; at < c.written.size(); at += 100000) {
            out->write(std::string_view(c.written).substr(at, 100000));
          }
          out->commit();
        },
        &text);
    EXPECT_EQ(status, dos_error::writeError);
    EXPECT_EQ(text,
              "Runtime error 101 at write of W:\\WWW\\USERS.htm (the file there was changed while the new one was "
              "compared with it).");
    std::string edited = bytes;
    edited[10] = '#';
    EXPECT_TRUE(slurp(page) == edited);
    EXPECT_EQ(namesIn(root / "Www"), std::vector<std::string>{"USERS.htm"});
  }
}

// A file's stamp is its identity, size and last-write time, found by any
// spelling of its name; a directory's says so; nothing has none.
TEST_F(HostFileSystemContract, AStampIsTheSizeAndTheTimeOfTheLastWrite) {
  fs::create_directories(root / "DATA");
  const fs::path users = root / "DATA" / "USERS.DAT";
  { std::ofstream(users, std::ios::binary) << "abcdef"; }
  const auto stamp = files.stamp("w:\\data\\users.dat");
  ASSERT_TRUE(stamp);
  EXPECT_EQ(stamp->size, 6u);
  EXPECT_FALSE(stamp->directory);
  EXPECT_EQ(stamp->identity, files.identity("W:\\DATA\\USERS.DAT"));
  // A write in place an hour later, of the same size, as the BBS writes.
  fs::last_write_time(users, fs::last_write_time(users) + std::chrono::hours(1));
  const auto later = files.stamp("W:\\DATA\\USERS.DAT");
  ASSERT_TRUE(later);
  EXPECT_EQ(later->size, 6u);
  // Within the time resolution std::filesystem and the system agree on.
  EXPECT_NEAR(static_cast<double>(later->modified - stamp->modified) / 1e9, 3600.0, 2.0);
  EXPECT_EQ(later->identity, stamp->identity);
  const auto directory = files.stamp("W:\\DATA");
  ASSERT_TRUE(directory);
  EXPECT_TRUE(directory->directory);
  EXPECT_EQ(files.stamp("W:\\DATA\\NONE.DAT"), std::nullopt);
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
