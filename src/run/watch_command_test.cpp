#include "run/watch_command.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "run/run_sequence.h"
#include "support/fake_environment.h"
#include "support/fake_file_watcher.h"
#include "support/fake_full_screen.h"
#include "support/fixed_clock.h"
#include "support/memory_file_system.h"
#include "support/record_builder.h"
#include "support/renegade_files.h"
#include "support/text_console.h"

namespace webtally {
namespace {

// A watcher whose each wait is a step of the test's: the wall clock moved,
// the time run out, or an end asked for. The test opens one watcher at a
// time, and the program gets it through a plain function.
class SteppedWatcher : public FakeFileWatcher {
 public:
  std::vector<std::function<void()>> steps;

  WatchWait waitForChanges(std::chrono::milliseconds timeout) override {
    if (next_ == steps.size()) return WatchWait{.changed = {}, .woken = true};
    steps[next_++]();
    return FakeFileWatcher::waitForChanges(timeout);
  }

 private:
  std::size_t next_ = 0;
};

class WatchCommandTest : public ::testing::Test {
 protected:
  FakeEnvironment env;
  MemoryFileSystem fs{env, "/bbs"};
  FixedClock clock{{2004, 7, 4}, {23, 59, 58}};
  TextConsole console;
  TextConsole problems;
  FakeFullScreen fullScreen;

  void SetUp() override {
    // The state directory, on either system.
    env.set("XDG_STATE_HOME", "/state");
    env.set("LOCALAPPDATA", "/state");
    fs.addFile("webtally.cfg", renegade_files::bytesOf(renegade_files::smallBoardSettings()));
    fs.addFile("RG/RENEGADE.DAT", TestRecord(9473).text(0, "DATA\\").bytes());
    fs.addDirectory("WWW");
    fs.addDirectory("DATA");
    fs.addFile("DATA/USERS.DAT", std::string(1024, '\0'));
    for (const char* name : {"DATA/BBSLIST.DAT", "DATA/LASTON.DAT", "DATA/HISTORY.DAT"}) fs.addFile(name, "");
    for (const char* prefix : {"U", "B", "L", "N", "H"}) {
      fs.addFile(std::string("TPL/") + prefix + ".hta", "<!--lastupdate--> <!--liststats-->");
      fs.addFile(std::string("TPL/") + prefix + ".htt", "row");
    }
  }

  // What the last watcher opened was asked to watch.
  std::vector<std::string> watched;

  RunEnd watch(const std::function<void(SteppedWatcher&)>& script) {
    // The script is given each watcher as it is opened, after the first
    // build's plan.
    script_ = script;
    current = this;
    return runWebtally({"watch"}, Services{console, fs, env, clock, fullScreen, &problems, nullptr, openScripted});
  }

 private:
  static inline WatchCommandTest* current = nullptr;
  std::function<void(SteppedWatcher&)> script_;
  static std::unique_ptr<FileWatcher> openScripted(const WatchRequest& request) {
    auto watcher = std::make_unique<SteppedWatcher>();
    current->watched = request.paths;
    current->script_(*watcher);
    return watcher;
  }
};

TEST_F(WatchCommandTest, MidnightRebuildsThePagesThatShowTheDate) {
  const RunEnd end = watch([&](SteppedWatcher& watcher) {
    watcher.steps = {[&] { clock.set({2004, 7, 5}, {0, 0, 1}); }};
  });
  EXPECT_EQ(end.status, 0);
  EXPECT_EQ(problems.text, "");
  const std::string& log = console.text;
  EXPECT_NE(log.find("2004-07-04 23:59:58 first build: written U.htm, B.htm, L.htm, N.htm, H.htm, board.json"),
            std::string::npos)
      << log;
  // The feed shows no date: it is left alone.
  EXPECT_NE(log.find("2004-07-05 00:00:01 a new day: written U.htm, B.htm, L.htm, N.htm, H.htm ("), std::string::npos)
      << log;
  EXPECT_NE(log.find("2004-07-05 00:00:01 stopped\n"), std::string::npos) << log;
  EXPECT_NE(fs.contents("/bbs/WWW/U.htm").value_or("").find("07-05-2004"), std::string::npos);
}

// A new month starts the feed's month lists afresh: the feed is rebuilt
// with the pages then, though it shows no date.
TEST_F(WatchCommandTest, AMonthsFirstDayRebuildsTheFeedToo) {
  clock.set({2004, 7, 31}, {23, 59, 58});
  const RunEnd end = watch([&](SteppedWatcher& watcher) {
    watcher.steps = {[&] { clock.set({2004, 8, 1}, {0, 0, 1}); }};
  });
  EXPECT_EQ(end.status, 0);
  EXPECT_EQ(problems.text, "");
  const std::string& log = console.text;
  const std::size_t line = log.find("2004-08-01 00:00:01 a new ");
  ASSERT_NE(line, std::string::npos) << log;
  const std::string text = log.substr(line, log.find('\n', line) - line);
  EXPECT_NE(text.find("board.json"), std::string::npos) << log;
  EXPECT_NE(text.find("U.htm"), std::string::npos) << log;
}

TEST_F(WatchCommandTest, WatchesWhatThePagesReadButNotItsOwnState) {
  // A board that empties LASTON.DAT every night, whose calls webtally
  // keeps in its state directory: its own writes there are no change.
  fs.addFile("RG/RENEGADE.DAT",
             renegade_files::bytesOf(renegade_files::Layout::v119, renegade_files::System{.dataPath = "DATA\\"}));
  ASSERT_EQ(watch([](SteppedWatcher&) {}).status, 0);
  for (const char* name : {"./webtally.cfg", "./RG/RENEGADE.DAT", "./DATA/USERS.DAT", "./DATA/LASTON.DAT",
                           "./DATA/MULTNODE.DAT", "./TPL/L.hta", "./TPL/L.htt"}) {
    SCOPED_TRACE(name);
    EXPECT_NE(std::find(watched.begin(), watched.end(), name), watched.end()) << testing::PrintToString(watched);
  }
  for (const std::string& name : watched) {
    SCOPED_TRACE(name);
    EXPECT_EQ(name.find("state"), std::string::npos);
    EXPECT_EQ(name.find("WWW"), std::string::npos);
  }
}

}  // namespace
}  // namespace webtally
