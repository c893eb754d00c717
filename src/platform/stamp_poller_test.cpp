/*
 * Runs the poller over an in-memory set of stamps, so that a change can be made exactly, without a
 * disk or a clock. Each case builds the same starting files, lets the poller take its first look,
 * edits the map and looks twice. The first look must name the paths changed, the second nothing.
 */
#include "platform/stamp_poller.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace webtally {
namespace {

using Names = std::vector<std::string>;

// Stamps the test sets; a directory's entries are the paths just below it.
class FakeStamps : public FileStamps {
 public:
  // A path missing from the map is a file that does not exist, so erasing or adding a key stands
  // for removing or making a file.
  std::optional<FileStamp> stampOf(const std::string& path) override {
    const auto found = stamps.find(path);
    if (found == stamps.end()) return std::nullopt;
    return found->second;
  }
  std::vector<std::string> entriesOf(const std::string& path) override {
    std::vector<std::string> names;
    // In reverse, so that an order that differs from look to look would
    // show as a change if the poller compared lists as they come.
    for (auto it = stamps.rbegin(); it != stamps.rend(); ++it) {
      const std::string& entry = it->first;
      // For "/bbs/NODES" (10 characters) an entry has to be longer than 11, begin with
      // "/bbs/NODES/" and hold no slash after that: "/bbs/NODES/NODE1.DAT" gives "NODE1.DAT". The
      // directory itself and anything deeper are left out.
      if (entry.size() > path.size() + 1 && entry.compare(0, path.size() + 1, path + "/") == 0 &&
          entry.find('/', path.size() + 1) == std::string::npos) {
        names.push_back(entry.substr(path.size() + 1));
      }
    }
    return names;
  }
  std::map<std::string, FileStamp> stamps;
};

// The device is the same for all, so the inode alone tells two files apart.
FileStamp file(std::uint64_t inode, std::uint64_t size, std::int64_t modified) {
  return FileStamp{.identity = {.device = 1, .inode = inode}, .size = size, .modified = modified, .directory = false};
}

TEST(StampPollerTest, ALookReportsThePathsWhoseStateChanged) {
  struct Case {
    const char* what;
    std::function<void(std::map<std::string, FileStamp>&)> change;
    Names changed;
  };
  // Most cases alter one part of a stamp, so that a poller ignoring size, time or identity would
  // fail on its own line. The entry cases leave the directory's own stamp as it was: the
  // difference has to be found in its entries.
  const Case cases[] = {
      {"nothing done", [](auto&) {}, {}},
      {"a record appended", [](auto& s) { s["/bbs/LASTON.DAT"].size += 100; }, {"/bbs/LASTON.DAT"}},
      {"rewritten in place, same size", [](auto& s) { s["/bbs/USERS.DAT"].modified += 1; }, {"/bbs/USERS.DAT"}},
      {"replaced by a rename, same size and time",
       [](auto& s) { s["/bbs/USERS.DAT"].identity.inode = 99; },
       {"/bbs/USERS.DAT"}},
      {"removed", [](auto& s) { s.erase("/bbs/LASTON.DAT"); }, {"/bbs/LASTON.DAT"}},
      {"made", [](auto& s) { s["/bbs/MULTNODE.DAT"] = file(7, 10, 5); }, {"/bbs/MULTNODE.DAT"}},
      {"an entry of a watched directory written", [](auto& s) { s["/bbs/NODES/NODE1.DAT"].size = 1; }, {"/bbs/NODES"}},
      {"an entry added to a watched directory",
       [](auto& s) { s["/bbs/NODES/NODE2.DAT"] = file(8, 0, 0); },
       {"/bbs/NODES"}},
      {"a file written and the directory's entry removed",
       [](auto& s) {
         s["/bbs/USERS.DAT"].size = 0;
         // Two paths change at once, and the answer is expected in the order the paths were given
         // to the poller.
         s.erase("/bbs/NODES/NODE1.DAT");
       },
       {"/bbs/USERS.DAT", "/bbs/NODES"}},
      {"a file beside the watched ones", [](auto& s) { s["/bbs/EVENTS.DAT"] = file(9, 1, 1); }, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeStamps stamps;
    stamps.stamps = {{"/bbs/USERS.DAT", file(2, 1000, 100)},
                     {"/bbs/LASTON.DAT", file(3, 500, 100)},
                     {"/bbs/NODES", FileStamp{.identity = {1, 4}, .size = 0, .modified = 100, .directory = true}},
                     {"/bbs/NODES/NODE1.DAT", file(5, 0, 100)}};
    // MULTNODE.DAT is watched though it is not in the map yet, which lets the "made" case show a
    // file appearing.
    StampPoller poller({"/bbs/USERS.DAT", "/bbs/LASTON.DAT", "/bbs/MULTNODE.DAT", "/bbs/NODES"}, stamps);
    // Has to follow the construction, where the first look is taken; edited earlier, the map would
    // hold nothing new for look() to find. The poller refers to this same object, so it sees the
    // edit.
    c.change(stamps.stamps);
    EXPECT_EQ(poller.look(), c.changed);
    // What was reported is not reported again.
    EXPECT_EQ(poller.look(), Names{});
  }
}

}  // namespace
}  // namespace webtally
