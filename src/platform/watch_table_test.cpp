/*
 * Checks how watched paths are split, how notices are matched to the paths they concern, and how
 * the choice of watching method is worded. The table is given lambdas that say what is a directory
 * or a link, so the paths in the cases need not exist on the machine. Notices are fed in by
 * directory index, as a watcher would do, and the result is read back through takeChanged.
 */
#include "platform/watch_table.h"

#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/file_watcher.h"

namespace webtally {
namespace {

using Names = std::vector<std::string>;

TEST(WatchTableTest, SplitsAPathIntoItsDirectoryAndName) {
  struct Case {
    std::string path;
    std::string_view separators;
    std::string directory;
    std::string name;
  };
  // The root cases take different branches: "C:RENEGADE.DAT" has no separator and splits after its
  // root of 2, while "C:\RENEGADE.DAT" has one inside its root of 3. The "\\server" path counts
  // only its first backslash as root and splits at its last separator.
  const Case cases[] = {
      {"/srv/bbs/DATA/LASTON.DAT", "/", "/srv/bbs/DATA", "LASTON.DAT"},
      {"/webtally.cfg", "/", "/", "webtally.cfg"},
      {"webtally.cfg", "/", ".", "webtally.cfg"},
      {"DATA/USERS.DAT", "/", "DATA", "USERS.DAT"},
      {"/", "/", "/", ""},
      // A backslash is a name's own character on POSIX.
      {"/srv/A\\B", "/", "/srv", "A\\B"},
      {"C:\\RG\\DATA\\USERS.DAT", "\\/", "C:\\RG\\DATA", "USERS.DAT"},
      {"C:/RG/webtally.cfg", "\\/", "C:/RG", "webtally.cfg"},
      {"C:\\RENEGADE.DAT", "\\/", "C:\\", "RENEGADE.DAT"},
      {"C:RENEGADE.DAT", "\\/", "C:", "RENEGADE.DAT"},
      {"\\\\server\\bbs\\USERS.DAT", "\\/", "\\\\server\\bbs", "USERS.DAT"},
      {"C:\\", "\\/", "C:\\", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(splitWatchedPath(c.path, c.separators), std::make_pair(c.directory, c.name));
  }
}

TEST(WatchTableTest, ANoticeCountsForThePathsItConcerns) {
  const std::set<std::string> directories = {"/bbs/NODES", "/bbs/TEMPLATES/"};
  // Seven paths, of which the table keeps six: USERS.DAT comes twice, while LASTON.DAT and
  // laston.dat differ in case and stay two paths.
  const Names paths = {"/bbs/DATA/LASTON.DAT", "/bbs/DATA/USERS.DAT", "/bbs/NODES",         "/bbs/TEMPLATES/",
                       "/bbs/DATA/laston.dat", "/bbs/webtally.cfg",   "/bbs/DATA/USERS.DAT"};
  struct Notice {
    std::string directory;
    std::string name;  // empty: the directory itself went or came back
  };
  struct Case {
    const char* what;
    std::vector<Notice> notices;
    Names changed;
  };
  // In the spelling cases the names known in /bbs/DATA are LASTON.DAT, USERS.DAT and laston.dat,
  // in that order, so "Laston.Dat" has no exact match and falls to the first. In the last case
  // webtally.cfg is noticed first but reported second, because the order is that of the paths
  // given.
  const Case cases[] = {
      {"a write of a watched file", {{"/bbs/DATA", "USERS.DAT"}}, {"/bbs/DATA/USERS.DAT"}},
      {"another file in a watched file's directory", {{"/bbs/DATA", "EVENTS.DAT"}}, {}},
      {"the exact spelling wins over another case", {{"/bbs/DATA", "laston.dat"}}, {"/bbs/DATA/laston.dat"}},
      {"another case counts for the first spelling", {{"/bbs/DATA", "Laston.Dat"}}, {"/bbs/DATA/LASTON.DAT"}},
      {"an entry of a watched directory", {{"/bbs/NODES", "NODE1.DAT"}}, {"/bbs/NODES"}},
      {"a watched directory given with a slash, reported as given",
       {{"/bbs/TEMPLATES", "USERS.HTM"}},
       {"/bbs/TEMPLATES/"}},
      {"a watched directory replaced in its own directory", {{"/bbs", "NODES"}}, {"/bbs/NODES"}},
      {"the data directory went",
       {{"/bbs/DATA", ""}},
       {"/bbs/DATA/LASTON.DAT", "/bbs/DATA/USERS.DAT", "/bbs/DATA/laston.dat"}},
      {"several notices: each path once, in the order given",
       {{"/bbs", "webtally.cfg"}, {"/bbs/DATA", "USERS.DAT"}, {"/bbs/DATA", "USERS.DAT"}},
       {"/bbs/DATA/USERS.DAT", "/bbs/webtally.cfg"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new table for each case, so that no flag carries over from the one before.
    WatchTable table(paths, "/", [&](const std::string& path) {
      // The table asks with the trailing slash already dropped, so "/bbs/TEMPLATES" is found only
      // by adding it again.
      return directories.count(path) != 0 || directories.count(path + "/") != 0;
    });
    for (const Notice& notice : c.notices) {
      std::size_t d = 0;
      while (d < table.directoryCount() && table.directory(d) != notice.directory) ++d;
      // Must stop the test here: with d past the end, the calls below would index outside the
      // table's directories.
      ASSERT_LT(d, table.directoryCount()) << notice.directory << " is not watched";
      if (notice.name.empty()) {
        table.directoryChanged(d);
      } else {
        table.entryChanged(d, notice.name);
      }
    }
    // Asked before takeChanged, which clears the flags; the last check below relies on that
    // clearing.
    EXPECT_EQ(table.anyChanged(), !c.changed.empty());
    EXPECT_EQ(table.takeChanged(), c.changed);
    EXPECT_FALSE(table.anyChanged());
  }
}

TEST(WatchTableTest, EachDirectoryIsWatchedOnce) {
  WatchTable table({"/bbs/DATA/USERS.DAT", "/bbs/DATA/LASTON.DAT", "/bbs/DATA", "/bbs/webtally.cfg"}, "/",
                   [](const std::string& path) { return path == "/bbs/DATA"; });
  Names directories;
  for (std::size_t d = 0; d < table.directoryCount(); ++d) directories.push_back(table.directory(d));
  // /bbs/DATA comes first, as the parent of USERS.DAT, and is reused when it is given as a path
  // itself. That path then adds its own parent /bbs, which webtally.cfg shares, so four paths need
  // two directories.
  EXPECT_EQ(directories, (Names{"/bbs/DATA", "/bbs"}));
}

TEST(WatchTableTest, ALinkedFileIsWatchedWhereItLeadsForTheNameGiven) {
  WatchTable table(
      {"/bbs/webtally.cfg", "/bbs/DATA"}, "/", [](const std::string& path) { return path == "/bbs/DATA"; },
      [](const std::string& path) -> std::optional<std::string> {
        // The target has another file name as well as another directory, so a notice about
        // settings.cfg can lead back to webtally.cfg only through the index the two share.
        if (path == "/bbs/webtally.cfg") return "/etc/bbs/settings.cfg";
        return std::nullopt;
      });
  Names directories;
  for (std::size_t d = 0; d < table.directoryCount(); ++d) directories.push_back(table.directory(d));
  // The order follows the constructor: the link's directory, then its target's, then the second
  // path. The notices below use 0 and 1 directly, so a different order ends the test.
  ASSERT_EQ(directories, (Names{"/bbs", "/etc/bbs", "/bbs/DATA"}));
  table.entryChanged(1, "settings.cfg");
  EXPECT_EQ(table.takeChanged(), Names{"/bbs/webtally.cfg"});
  // The link itself replaced (pointed elsewhere) counts too.
  table.entryChanged(0, "webtally.cfg");
  EXPECT_EQ(table.takeChanged(), Names{"/bbs/webtally.cfg"});
  // In the target's directory only the target's name is known; the link's own name there belongs
  // to some other file.
  table.entryChanged(1, "webtally.cfg");
  EXPECT_EQ(table.takeChanged(), Names{});
}

TEST(WatchMethodTest, TheLogSaysHowAndWhy) {
  struct Case {
    WatchMethod method;
    std::optional<int> pollSeconds;
    std::string reason;
  };
  // Only the polling methods carry an interval. The cause picks the sentence, and the path and the
  // last argument fill it in where that sentence names them.
  const Case cases[] = {
      {noticeMethod("inotify"), std::nullopt, "watching with inotify"},
      {pollingMethod(5, PollCause::networkFileSystem, "/srv/bbs", "NFS"), 5,
       "polling every 5 s: /srv/bbs is on NFS, whose changes made on other machines send no notice"},
      {pollingMethod(30, PollCause::asked), 30, "polling every 30 s, as asked"},
      {pollingMethod(5, PollCause::watchLimit, {}, "the inotify watch limit (fs.inotify.max_user_watches)"), 5,
       "polling every 5 s: the inotify watch limit (fs.inotify.max_user_watches) is reached"},
      {pollingMethod(5, PollCause::noNotices, {}, "this system"), 5,
       "polling every 5 s: this system sends no change notices"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    EXPECT_EQ(c.method.pollSeconds, c.pollSeconds);
    // The whole text is compared, so a change of wording has to be made here too.
    EXPECT_EQ(c.method.reason, c.reason);
  }
}

}  // namespace
}  // namespace webtally
