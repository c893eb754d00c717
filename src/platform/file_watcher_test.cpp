#include "platform/file_watcher.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace webtally {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;
using Names = std::vector<std::string>;

// The system's watcher on a scratch board: DATA/LASTON.DAT, DATA/USERS.DAT
// and webtally.cfg are there, DATA/MULTNODE.DAT is not yet, NODES is a
// directory with NODE1.DAT in it.
class FileWatcherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = fs::temp_directory_path() / ("webtally_watch_" + std::to_string(std::random_device{}()));
    fs::create_directories(root / "DATA");
    fs::create_directories(root / "NODES");
    write(root / "DATA" / "LASTON.DAT", "caller 1");
    write(root / "DATA" / "USERS.DAT", "user 1");
    write(root / "NODES" / "NODE1.DAT", "node 1");
    write(root / "webtally.cfg", "settings");
  }
  void TearDown() override { fs::remove_all(root); }

  static void write(const fs::path& path, const std::string& bytes,
                    std::ios::openmode mode = std::ios::binary | std::ios::trunc) {
    std::ofstream out(path, std::ios::out | mode);
    out << bytes;
  }

  std::unique_ptr<FileWatcher> watch(std::optional<int> pollSeconds) {
    Names paths;
    for (const char* name : watched) paths.push_back((root / name).string());
    return openFileWatcher(WatchRequest{.paths = paths, .pollSeconds = pollSeconds});
  }

  // What the watcher reports until it has been still a moment, as names
  // below the root.
  Names changesSeen(FileWatcher& watcher, milliseconds first) {
    Names seen;
    for (WatchWait wait = watcher.waitForChanges(first); !wait.changed.empty();
         wait = watcher.waitForChanges(milliseconds(300))) {
      for (const std::string& path : wait.changed) {
        const std::string name = fs::path(path).lexically_relative(root).generic_string();
        if (std::find(seen.begin(), seen.end(), name) == seen.end()) seen.push_back(name);
      }
    }
    return seen;
  }

  void checkReports(std::optional<int> way);

  static constexpr const char* watched[] = {"DATA/LASTON.DAT", "DATA/USERS.DAT", "DATA/MULTNODE.DAT", "NODES",
                                            "webtally.cfg"};
  fs::path root;
};

// Each way of watching: the system's notices, and polling once a second.
const std::optional<int> ways[] = {std::nullopt, 1};

// Each of the cases below, on a fresh board, watched one `way`.
void FileWatcherTest::checkReports(std::optional<int> way) {
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> act;
    Names changed;
  };
  const Case cases[] = {
      {"a record appended",
       [](const fs::path& r) { write(r / "DATA" / "LASTON.DAT", "caller 2", std::ios::binary | std::ios::app); },
       {"DATA/LASTON.DAT"}},
      {"rewritten in place at the same size",
       [](const fs::path& r) {
         std::fstream file(r / "DATA" / "USERS.DAT", std::ios::in | std::ios::out | std::ios::binary);
         file << "user 2";
       },
       {"DATA/USERS.DAT"}},
      {"replaced by a rename, as an editor saves",
       [](const fs::path& r) {
         write(r / "webtally.cfg.new", "settings");
         fs::rename(r / "webtally.cfg.new", r / "webtally.cfg");
       },
       {"webtally.cfg"}},
      {"a file that was not there made",
       [](const fs::path& r) { write(r / "DATA" / "MULTNODE.DAT", "node"); },
       {"DATA/MULTNODE.DAT"}},
      {"a file removed", [](const fs::path& r) { fs::remove(r / "DATA" / "LASTON.DAT"); }, {"DATA/LASTON.DAT"}},
      {"a file made in a watched directory",
       [](const fs::path& r) { write(r / "NODES" / "NODE2.DAT", "node 2"); },
       {"NODES"}},
      {"a file in a watched directory written",
       [](const fs::path& r) { write(r / "NODES" / "NODE1.DAT", "node 1 busy", std::ios::binary | std::ios::app); },
       {"NODES"}},
      {"two files written",
       [](const fs::path& r) {
         write(r / "webtally.cfg", "new settings");
         write(r / "DATA" / "USERS.DAT", "user 2 and 3");
       },
       {"DATA/USERS.DAT", "webtally.cfg"}},
      {"a file beside the watched ones", [](const fs::path& r) { write(r / "DATA" / "EVENTS.DAT", "event"); }, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh board for each case.
    TearDown();
    SetUp();
    std::unique_ptr<FileWatcher> watcher = watch(way);
    if (way) {
      EXPECT_EQ(watcher->method().reason, "polling every 1 s, as asked");
    } else if (watcher->method().pollSeconds) {
      // A scratch directory on a network file system is polled: the
      // rest still holds, only slower.
      std::cout << watcher->method().reason << "\n";
    }
    c.act(root);
    // A report that is due comes within a look or two; none is awaited
    // a little over a look.
    const milliseconds first = c.changed.empty() ? milliseconds(way ? 1500 : 500) : milliseconds(5000);
    Names seen = changesSeen(*watcher, first);
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, c.changed);
  }
}

// The same, with notices and polling, as two tests that may run side by side.
TEST_F(FileWatcherTest, ReportsTheWatchedNamesThatChangedWithNotices) { checkReports(std::nullopt); }
TEST_F(FileWatcherTest, ReportsTheWatchedNamesThatChangedByPolling) { checkReports(1); }

TEST_F(FileWatcherTest, AWatchedDirectoryThatIsRemovedAndMadeAgainIsStillWatched) {
  for (const std::optional<int>& way : ways) {
    SCOPED_TRACE(way ? "polling" : "with notices");
    std::unique_ptr<FileWatcher> watcher = watch(way);
    fs::remove_all(root / "NODES");
    EXPECT_EQ(changesSeen(*watcher, milliseconds(5000)), Names{"NODES"});
    // Its entries are heard of again once it is back, within the time a
    // missing directory is looked for. (Whether the empty directory's
    // return is reported by itself differs: Wine's notices leave it out.)
    fs::create_directories(root / "NODES");
    write(root / "NODES" / "NODE1.DAT", "node 1 again");
    EXPECT_EQ(changesSeen(*watcher, milliseconds(8000)), Names{"NODES"});
    write(root / "NODES" / "NODE1.DAT", "node 1 busy");
    EXPECT_EQ(changesSeen(*watcher, milliseconds(8000)), Names{"NODES"});
  }
}

TEST_F(FileWatcherTest, WakeEndsAWaitAtOnce) {
  for (const std::optional<int>& way : ways) {
    SCOPED_TRACE(way ? "polling" : "with notices");
    std::unique_ptr<FileWatcher> watcher = watch(way);
    // A wake that comes before the wait ends it as it starts.
    watcher->wake();
    EXPECT_TRUE(watcher->waitForChanges(milliseconds(10000)).woken);
    const auto start = std::chrono::steady_clock::now();
    std::thread waker([&] {
      std::this_thread::sleep_for(milliseconds(200));
      watcher->wake();
    });
    const WatchWait wait = watcher->waitForChanges(milliseconds(20000));
    waker.join();
    EXPECT_TRUE(wait.woken);
    EXPECT_TRUE(wait.changed.empty());
    EXPECT_LT(std::chrono::steady_clock::now() - start, milliseconds(5000));
    // Woken once is woken once: the next wait runs its time.
    EXPECT_FALSE(watcher->waitForChanges(milliseconds(50)).woken);
  }
}

}  // namespace
}  // namespace webtally
