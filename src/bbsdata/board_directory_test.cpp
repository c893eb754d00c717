/*
 * Checks the search for a directory that RENEGADE.DAT names, stage by stage: the candidate names
 * made from strings alone, the lookup of those names in an in-memory tree, and the line that tells
 * the sysop the outcome. The first two run tables of cases, each row traced under its own label so
 * that a failure says which one broke. The third builds its results by hand, which keeps the
 * wording apart from the searching.
 */
#include "bbsdata/board_directory.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/fake_environment.h"
#include "support/memory_file_system.h"

namespace webtally {
namespace {

// The names are compared in order, because findBoardDirectory takes the first that exists: another
// order could read a board from another directory.
TEST(BoardDirectoryTest, NamesBelowTheSystemDirectory) {
  struct Case {
    std::string stored;
    std::string systemDirectory;
    std::vector<std::string> names;
  };
  // For "..\..\DATA\" the tails are "DATA", "..\DATA" and "..\..\DATA"; without their climbing all
  // three give "BBS/DATA/", so one name is left. A bare "C:\" has no components and gives no
  // names.
  const std::vector<Case> cases = {
      {"C:\\RENEGADE\\DATA\\", "/srv/bbs/", {"/srv/bbs/DATA/", "/srv/bbs/RENEGADE/DATA/"}},
      {"C:\\RENEGADE\\DATA\\", "/srv/bbs", {"/srv/bbs/DATA/", "/srv/bbs/RENEGADE/DATA/"}},
      {"C:\\RENEGADE\\DATA\\", "BBS\\", {"BBS\\DATA\\", "BBS\\RENEGADE\\DATA\\"}},
      // Without its trailing separator a name stays one that file names are
      // joined to as they stand.
      {"C:\\RG\\DATA", "BBS\\", {"BBS\\DATA", "BBS\\RG\\DATA"}},
      {"\\\\A//B\\", "D:\\X\\", {"D:\\X\\B\\", "D:\\X\\A\\B\\"}},
      {"DATA\\", "", {"DATA\\"}},
      {"C:\\", "/srv/bbs/", {}},
      // The search stays below RENEGADE.DAT's directory.
      {"C:\\..\\..\\outside\\DATA\\", "BBS/", {"BBS/DATA/", "BBS/outside/DATA/"}},
      {"C:\\RG\\..\\DATA\\", "BBS/", {"BBS/DATA/"}},
      {"..\\..\\DATA\\", "BBS/", {"BBS/DATA/"}},
      {"C:\\..\\", "/srv/bbs/", {}},
      {"", "/srv/bbs/", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored + " below " + c.systemDirectory);
    EXPECT_EQ(namesBelow(c.stored, c.systemDirectory), c.names);
  }
}

// The stored path wins even where a copy also lies below the system directory: the first row has
// both.
TEST(BoardDirectoryTest, FoundAsStoredElseBelowRenegadeDatsDirectory) {
  struct Case {
    const char* name;
    bool mapped;  // drive C: at /dos/c
    std::vector<std::string> directories;
    std::string stored;
    FoundHow how;
    std::string found;
    std::string why;
    // In the row that expects a setting, the walk starts at /srv/dos/RG, finds no BBS/DATA there,
    // steps up to /srv/dos and finds /srv/dos/BBS/DATA, so /srv/dos is proposed for drive C.
    std::string driveSetting;
  };
  const std::vector<Case> cases = {
      {"as stored on the mapped drive",
       true,
       {"/dos/c/RENEGADE/DATA", "/srv/bbs/DATA"},
       "C:\\RENEGADE\\DATA\\",
       FoundHow::asStored,
       "C:\\RENEGADE\\DATA\\",
       "",
       ""},
      {"a copied board without a drive mapping",
       false,
       {"/srv/bbs/DATA"},
       "C:\\RENEGADE\\DATA\\",
       FoundHow::belowSystemDirectory,
       "/srv/bbs/DATA/",
       "drive C: is not mapped",
       ""},
      {"the last two components, in another letter case",
       true,
       {"/dos/c", "/srv/bbs/renegade/data"},
       "C:\\RENEGADE\\DATA\\",
       FoundHow::belowSystemDirectory,
       "/srv/bbs/RENEGADE/DATA/",
       "/dos/c/RENEGADE/DATA does not exist",
       ""},
      {"the last component comes first",
       false,
       {"/srv/bbs/DATA", "/srv/bbs/RENEGADE/DATA"},
       "C:\\RENEGADE\\DATA\\",
       FoundHow::belowSystemDirectory,
       "/srv/bbs/DATA/",
       "drive C: is not mapped",
       ""},
      {"a relative path of this machine",
       false,
       {"/bbs/BOARD/DATA"},
       "OLD\\DATA\\",
       FoundHow::belowSystemDirectory,
       "BOARD\\DATA\\",
       // The in-memory tree tells a relative name as it stands.
       "OLD/DATA does not exist",
       ""},
      {"nowhere, with the drive that would lead there",
       false,
       {"/srv/dos/BBS/DATA", "/srv/dos/RG"},
       "C:\\BBS\\DATA\\",
       FoundHow::nowhere,
       "C:\\BBS\\DATA\\",
       "drive C: is not mapped",
       "WEBTALLY_DRIVE_C=/srv/dos"},
      {"nowhere, and no drive would help",
       false,
       {"/srv/dos/RG"},
       "C:\\BBS\\FILES\\",
       FoundHow::nowhere,
       "C:\\BBS\\FILES\\",
       "drive C: is not mapped",
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeEnvironment env;
    if (c.mapped) env.set("WEBTALLY_DRIVE_C", "/dos/c");
    // Relative names resolve against /bbs, which is how "BOARD\DATA\" reaches /bbs/BOARD/DATA.
    MemoryFileSystem fs(env, "/bbs");
    for (const std::string& dir : c.directories) fs.addDirectory(dir);
    // The row's label takes part here: one containing "relative" selects BOARD\, so rewording a
    // label can change what is searched. Rows found nowhere start in /srv/dos/RG/, which leaves
    // the drive search a parent to climb to.
    const std::string systemDirectory = std::string(c.name).find("relative") != std::string::npos ? "BOARD\\"
                                        : c.how == FoundHow::nowhere                              ? "/srv/dos/RG/"
                                                                                                  : "/srv/bbs/";
    const BoardDirectory dir = findBoardDirectory(fs, c.stored, systemDirectory);
    EXPECT_EQ(dir.stored, c.stored);
    EXPECT_EQ(dir.how, c.how);
    // The name keeps the stored spelling: RENEGADE/DATA comes back although the tree holds
    // renegade/data.
    EXPECT_EQ(dir.name, c.found);
    EXPECT_EQ(dir.why, c.why);
    EXPECT_EQ(dir.driveSetting, c.driveSetting);
  }
}

TEST(BoardDirectoryTest, FoundTextSaysWhereAndWhatToSet) {
  const BoardDirectory asStored{
      .stored = "C:\\D\\", .name = "C:\\D\\", .how = FoundHow::asStored, .why = {}, .driveSetting = {}};
  EXPECT_EQ(foundText(asStored, "/srv"), "found as stored");
  const BoardDirectory below{.stored = "C:\\D\\",
                             .name = "/srv/D/",
                             .how = FoundHow::belowSystemDirectory,
                             .why = "drive C: is not mapped",
                             .driveSetting = {}};
  EXPECT_EQ(foundText(below, "/srv"), "found below RENEGADE.DAT's directory (drive C: is not mapped)");
  // Not const, so that one result can be changed step by step through the three endings of the
  // advice: a known setting, a drive letter without one, and no drive letter.
  BoardDirectory nowhere{.stored = "C:\\D\\",
                         .name = "C:\\D\\",
                         .how = FoundHow::nowhere,
                         .why = "drive C: is not mapped",
                         .driveSetting = "WEBTALLY_DRIVE_C=/mnt"};
  EXPECT_EQ(foundText(nowhere, "/srv"),
            "found neither as stored (drive C: is not mapped) nor below /srv: set WEBTALLY_DRIVE_C=/mnt");
  nowhere.driveSetting.clear();
  EXPECT_EQ(foundText(nowhere, "/srv"),
            "found neither as stored (drive C: is not mapped) nor below /srv: set WEBTALLY_DRIVE_C to the directory "
            "that holds drive C:, or copy the directory below RENEGADE.DAT's");
  // Without a drive letter no drive setting applies, so copying is the only advice.
  nowhere.stored = "OLD\\D\\";
  nowhere.why = "/bbs/OLD/D does not exist";
  EXPECT_EQ(foundText(nowhere, "/srv"),
            "found neither as stored (/bbs/OLD/D does not exist) nor below /srv: copy the directory below "
            "RENEGADE.DAT's");
}

}  // namespace
}  // namespace webtally
