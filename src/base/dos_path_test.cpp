/*
 * Runs the DOS name resolution against a host tree held in memory, so that no result depends on a
 * real disk. drivesOf supplies the drive mapping and TreeView the directory tree; the resolving
 * tests build both and hand them to the functions under test, which look for an exact spelling
 * through kind before they search the names from entries. The other tests call text helpers that
 * need neither. Expected host paths are optional, and std::nullopt means that the name must not
 * resolve.
 */
#include "base/dos_path.h"

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace webtally {
namespace {

// Drive roots from a table of letters.
DriveRoots drivesOf(std::map<char, std::string> roots) {
  // The table is moved into the closure, so the returned function owns it and stays usable after
  // drivesOf has returned.
  return [roots = std::move(roots)](char letter) -> std::optional<std::string> {
    auto it = roots.find(letter);
    // A letter missing from the table gives nothing, while one mapped to "" gives an empty text.
    // Name resolution has to refuse both.
    if (it == roots.end()) return std::nullopt;
    return it->second;
  };
}

// A host tree given as a list of paths; directories end in "/".
class TreeView : public DirectoryView {
 public:
  explicit TreeView(std::set<std::string> paths) : paths_(std::move(paths)) {}

  EntryKind kind(const std::string& path) const override {
    const std::string p = clean(path);
    // The root and the current directory exist without being listed. Any other directory needs its
    // own entry ending in "/": a file below it is not enough for kind to find it.
    if (p == "/" || p == "." || paths_.count(p + "/")) return EntryKind::directory;
    if (paths_.count(p)) return EntryKind::file;
    return EntryKind::none;
  }

  std::vector<std::string> entries(const std::string& path) const override {
    std::string dir = clean(path);
    // The prefix ends in "/" so that listing "/srv/bbs" does not also take in names from a sibling
    // such as "/srv/bbs2".
    const std::string prefix = dir == "." ? "" : (dir == "/" ? "/" : dir + "/");
    std::set<std::string> names;
    for (const auto& p : paths_) {
      // Skips paths outside the directory, and the directory's own entry, which would give an
      // empty name.
      if (p.rfind(prefix, 0) != 0 || p.size() == prefix.size()) continue;
      std::string rest = p.substr(prefix.size());
      // Keeps the first component only: under "/srv/", the path "/srv/bbs/DATA/USERS.DAT" gives
      // "bbs". Several paths below one child give the same name, and the set keeps it once.
      names.insert(rest.substr(0, rest.find('/')));
    }
    return {names.begin(), names.end()};
  }

 private:
  // Drops "./" prefixes and "/." suffixes so the set can stay simple.
  static std::string clean(std::string p) {
    while (p.rfind("./", 0) == 0) p = p.substr(2);
    while (p.size() > 2 && p.compare(p.size() - 2, 2, "/.") == 0) p.resize(p.size() - 2);
    // "/." is too short for the loop above and means the root; a text emptied by dropping "./"
    // means the current directory.
    if (p.empty() || p == "/.") return p.empty() ? "." : "/";
    return p;
  }

  std::set<std::string> paths_;
};

TEST(DosPathTest, ResolvesExistingNames) {
  // README and Readme differ only in case, so "readme" matches both, and README wins because "E"
  // sorts before "e". /home/ lies outside drive C: "C:\..\..\..\home\" loses its dot-dots and
  // becomes /srv/bbs/home, which is not in the tree.
  TreeView view({"/srv/", "/srv/bbs/", "/srv/bbs/DATA/", "/srv/bbs/DATA/USERS.DAT", "/srv/bbs/data2/",
                 "/srv/bbs/Readme", "/srv/bbs/README", "rg/", "rg/RENEGADE.DAT", "/home/", "/home/web/"});
  // D is left out and E is mapped to an empty text, the two ways a drive can be unmapped.
  const DriveRoots drives = drivesOf({{'C', "/srv/bbs"}, {'E', ""}});

  struct Case {
    const char* name;
    const char* dos;
    std::optional<std::string> host;
  };
  const std::vector<Case> cases = {
      {"drive with backslashes", "C:\\DATA\\USERS.DAT", "/srv/bbs/DATA/USERS.DAT"},
      {"drive letter in lower case", "c:\\data\\users.dat", "/srv/bbs/DATA/USERS.DAT"},
      {"drive without root separator", "C:DATA\\USERS.DAT", "/srv/bbs/DATA/USERS.DAT"},
      {"unmapped drive", "D:\\DATA\\USERS.DAT", std::nullopt},
      {"drive mapped to nothing", "E:\\X", std::nullopt},
      {"absolute in capitals", "/SRV/BBS/DATA\\Users.Dat", "/srv/bbs/DATA/USERS.DAT"},
      {"doubled separators", "C:\\\\DATA//USERS.DAT", "/srv/bbs/DATA/USERS.DAT"},
      {"relative to the current directory", "RG\\renegade.dat", "./rg/RENEGADE.DAT"},
      {"exact spelling wins over another case", "C:\\README", "/srv/bbs/README"},
      {"first spelling in sorted order otherwise", "C:\\readme", "/srv/bbs/README"},
      {"missing file", "C:\\DATA\\LASTON.DAT", std::nullopt},
      {"missing directory", "C:\\NOPE\\USERS.DAT", std::nullopt},
      {"directory with trailing separator", "/home/WEB\\", "/home/web"},
      {"empty name", "", std::nullopt},
      // DOS reads a drive's names from its root: ".." there stays at it.
      {"dot-dot at a drive's root", "C:\\..\\DATA\\USERS.DAT", "/srv/bbs/DATA/USERS.DAT"},
      {"dot-dot above a drive's root", "C:\\..\\..\\..\\home\\", std::nullopt},
      {"dot-dot only", "C:\\..\\", "/srv/bbs"},
      {"dot-dot after a dot", "C:\\DATA\\.\\..\\README", "/srv/bbs/README"},
      {"dot-dot inside the drive", "C:\\DATA\\..\\data2\\", "/srv/bbs/data2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(resolveExisting(c.dos, view, drives), c.host);
  }
}

TEST(DosPathTest, ResolvesNamesToCreate) {
  TreeView view({"/www/", "/www/Users.htm", "/www/sub/"});
  // G has a root that the tree does not hold, so the mapping succeeds and the refusal must come
  // from the check that the parent is a directory.
  const DriveRoots drives = drivesOf({{'W', "/www"}, {'G', "/gone"}});
  struct Case {
    const char* name;
    const char* dos;
    std::optional<std::string> host;
  };
  // For "/WWW/Users.htm/./X.htm" the "." is accepted as written, giving "/www/Users.htm/." as the
  // parent. TreeView reports that as a file, so creation is refused. "/" alone has no component
  // that could name a file.
  const std::vector<Case> cases = {
      {"existing file in another case is replaced", "/WWW/USERS.htm", "/www/Users.htm"},
      {"new file keeps the name as formed", "/WWW/HISTORY.htm", "/www/HISTORY.htm"},
      {"directory must exist", "/WWW/NOPE/USERS.htm", std::nullopt},
      {"mapped drive", "W:\\SUB\\USERS.htm", "/www/sub/USERS.htm"},
      {"drive mapped to a missing directory", "G:\\USERS.htm", std::nullopt},
      {"a file is no directory", "/WWW/USERS.HTM/X.htm", std::nullopt},
      {"dot after a file is no directory", "/WWW/Users.htm/./X.htm", std::nullopt},
      {"no file name at all", "/", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(resolveForCreate(c.dos, view, drives), c.host);
  }
}

TEST(DosPathTest, ANameHoldingANulByteResolvesToNothing) {
  // The host would take each of these names only up to the NUL, and so
  // find or replace another file than the one named.
  TreeView view({"/www/", "/www/USERS.DAT", "/www/sub/"});
  const DriveRoots drives = drivesOf({{'W', "/www"}});
  // Built by count, since a literal holding the NUL would be cut there when converted to a string.
  const std::string nul(1, '\0');
  struct Case {
    std::string name;
    // A std::string, unlike the const char* of the other tables, because it carries its length and
    // so keeps what follows the NUL.
    std::string dos;
  };
  const std::vector<Case> cases = {
      {"after the file name", "W:\\USERS.DAT" + nul + ".htm"},
      {"at the end", "W:\\USERS.DAT" + nul},
      {"in a directory", "W:\\SUB" + nul + "\\USERS.htm"},
      {"alone", nul},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(resolveExisting(c.dos, view, drives), std::nullopt);
    EXPECT_EQ(resolveForCreate(c.dos, view, drives), std::nullopt);
  }
}

TEST(DosPathTest, ANameOfCodePage437IsAlsoFoundAsItsUtf8Text) {
  // "pag\x82s" is "pagés" in code page 437, as the settings editor stores
  // it; on this machine the directory was made, or copied, as UTF-8.
  TreeView view({"/www/", "/www/pag\xC3\xA9s/", "/www/pag\xC3\xA9s/Caf\xC3\xA9.htm", "/www/both/", "/www/both/pag\x82s",
                 "/www/both/pag\xC3\xA9s"});
  const DriveRoots drives = drivesOf({});
  struct Case {
    const char* name;
    std::string dosName;
    std::optional<std::string> existing;
    std::optional<std::string> toCreate;
  };
  // For "new\x82" neither spelling exists: reading gives nothing, and creating joins the component
  // as written, not its UTF-8 form, to the directory that was found through UTF-8.
  const std::vector<Case> cases = {
      {"a directory", "/www/pag\x82s\\", "/www/pag\xC3\xA9s", "/www/pag\xC3\xA9s"},
      {"in any letter case, and a file in it", "/WWW/PAG\x82S/caf\x82.HTM", "/www/pag\xC3\xA9s/Caf\xC3\xA9.htm",
       "/www/pag\xC3\xA9s/Caf\xC3\xA9.htm"},
      {"the name as stored comes first", "/www/both/pag\x82s", "/www/both/pag\x82s", "/www/both/pag\x82s"},
      {"a new file keeps the name as stored", "/www/pag\x82s/new\x82", std::nullopt, "/www/pag\xC3\xA9s/new\x82"},
      {"a UTF-8 name is not read again as code page 437", "/www/pag\xC3\xA9s/Caf\xC3\xA9.htm",
       "/www/pag\xC3\xA9s/Caf\xC3\xA9.htm", "/www/pag\xC3\xA9s/Caf\xC3\xA9.htm"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(resolveExisting(c.dosName, view, drives), c.existing);
    EXPECT_EQ(resolveForCreate(c.dosName, view, drives), c.toCreate);
  }
  EXPECT_EQ(cp437AsUtf8("plain"), std::nullopt);
  // The ASCII letters and the space pass through unchanged; 0xB0 becomes U+2591, three bytes in
  // UTF-8.
  EXPECT_EQ(cp437AsUtf8("pag\x82s \xB0"), std::string("pag\xC3\xA9s \xE2\x96\x91"));
}

TEST(DosPathTest, DirectoryProbeDropsOneSeparatorAndAddsDot) {
  EXPECT_EQ(directoryProbeName("C:\\WEB\\"), "C:\\WEB\\.");
  EXPECT_EQ(directoryProbeName("C:\\WEB"), "C:\\WEB\\.");
  // Only one of the two trailing separators is dropped, so the other stays before the added one.
  EXPECT_EQ(directoryProbeName("C:\\WEB\\\\"), "C:\\WEB\\\\.");
  EXPECT_EQ(directoryProbeName(""), "\\.");
}

TEST(DosPathTest, CaseFoldingTouchesOnlyAsciiLetters) {
  EXPECT_TRUE(equalIgnoringAsciiCase("Users.DAT", "USERS.dat"));
  EXPECT_FALSE(equalIgnoringAsciiCase("\x82TE", "\x90TE"));  // é and É are different bytes
  // Texts of different length are unequal, even where one begins with the other.
  EXPECT_FALSE(equalIgnoringAsciiCase("USERS", "USERS.DAT"));
}

// Where a name is, for telling the sysop: found, else where it would be
// made, else spelled out as far as the name goes.
TEST(DosPathTest, HostPathsForMessages) {
  TreeView view({"/srv/", "/srv/bbs/", "/srv/bbs/DATA/", "/srv/bbs/DATA/USERS.DAT"});
  const DriveRoots drives = drivesOf({{'C', "/srv/bbs"}});
  struct Case {
    const char* name;
    const char* dos;
    std::optional<std::string> host;
  };
  // ".\RG\.\DATA\." is not in the tree, so it is spelled out as "././RG/./DATA/.". One leading
  // "./" is cut, then the inner and last dots go, leaving "./RG/DATA". "RG\RENEGADE.DAT" has just
  // the "./" of its base, and loses it.
  const std::vector<Case> cases = {
      {"an existing file in another case", "c:\\data\\users.dat", "/srv/bbs/DATA/USERS.DAT"},
      {"a missing file in an existing directory", "C:\\data\\laston.dat", "/srv/bbs/DATA/laston.dat"},
      {"a missing directory", "C:\\NOPE\\X.DAT", "/srv/bbs/NOPE/X.DAT"},
      {"a relative name", "RG\\RENEGADE.DAT", "RG/RENEGADE.DAT"},
      {"an unmapped drive", "D:\\RG", std::nullopt},
      {"\".\" components", ".\\RG\\.\\DATA\\.", "./RG/DATA"},
      {"\".\" components of a found file", "C:\\.\\DATA\\.\\USERS.DAT", "/srv/bbs/DATA/USERS.DAT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(hostPathOf(c.dos, view, drives), c.host);
  }
}

TEST(DosPathTest, DotComponentsLeaveShownPaths) {
  struct Case {
    const char* path;
    const char* shown;
  };
  // In "/srv/././bbs/." each removal leaves a "/" in place, where the next "/./" can begin, so
  // repeated dots all go. "/." keeps its slash because an empty path would no longer name the
  // root. In "bbs./x" and ".hidden" the dot belongs to a name.
  const Case cases[] = {
      {"/srv/bbs/./data", "/srv/bbs/data"},
      {"/srv/././bbs/.", "/srv/bbs"},
      {"./data/./x", "./data/x"},
      {"/.", "/"},
      {".", "."},
      {"/srv/../bbs/.hidden", "/srv/../bbs/.hidden"},
      {"/srv/bbs./x", "/srv/bbs./x"},
      {"./.", "."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(withoutDotComponents(c.path), c.shown);
  }
}

}  // namespace
}  // namespace webtally
