/*
 * Tests the rebuild schedule on simulated clocks, with no files and no real waiting. simulate()
 * keeps one millisecond counter, derives the wall clock from it and plays the caller: it tells
 * changes, asks due(), reports chosen failures and jumps straight to the next wake-up. The tests
 * compare when rebuilds came and what they held with values worked out from the default timing of
 * 2 s quiet, 10 s at the longest and 60 s before a retry.
 */
#include "run/rebuild_schedule.h"

#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace webtally {
namespace {

using std::chrono::milliseconds;
using Names = std::vector<std::string>;

// A board's files and what reads them, as the watcher's table will have it.
RebuildTable boardTable() {
  // INDEX and feed depend on several inputs, so overlapping changes show that duplicates are
  // merged. TOPLISTS stands between USERS and INDEX, so a new month's rebuild shows that the
  // table's order is kept, not that of the daily and monthly lists.
  return RebuildTable{
      .outputs = {"USERS", "LASTCALL", "NODELIST", "TOPLISTS", "INDEX", "feed"},
      .inputs = {{.name = "LASTON.DAT", .outputs = {"LASTCALL", "INDEX", "feed"}},
                 {.name = "USERS.DAT", .outputs = {"USERS", "TOPLISTS", "feed"}},
                 {.name = "MULTNODE.DAT", .outputs = {"NODELIST", "INDEX", "feed"}},
                 {.name = "webtally.cfg", .everything = true},
                 {.name = "RENEGADE.DAT", .everything = true}},
      .daily = {"USERS", "INDEX"},
      .monthly = {"TOPLISTS"},
  };
}

// The wall clock `ms` milliseconds after `start`.
LocalMoment wallAt(const LocalMoment& start, long long ms) {
  using namespace std::chrono;
  // The variable being declared hides the chrono type of the same name, hence the qualified name
  // in its initializer.
  const sys_days day = year_month_day{year{start.date.year}, month{static_cast<unsigned>(start.date.month)},
                                      std::chrono::day{static_cast<unsigned>(start.date.day)}};
  // The division drops the fraction: 1999 ms after 23:59:58 still reads 23:59:59. Adding to a time
  // point carries over into the next day, month or year by itself.
  const sys_seconds moment =
      day + hours{start.time.hour} + minutes{start.time.minute} + seconds{start.time.second} + seconds{ms / 1000};
  const sys_days newDay = floor<days>(moment);
  const year_month_day ymd{newDay};
  const hh_mm_ss clock{moment - newDay};
  return LocalMoment{.date = {static_cast<int>(ymd.year()), static_cast<int>(static_cast<unsigned>(ymd.month())),
                              static_cast<int>(static_cast<unsigned>(ymd.day()))},
                     .time = {static_cast<int>(clock.hours().count()), static_cast<int>(clock.minutes().count()),
                              static_cast<int>(clock.seconds().count())}};
}

struct Change {
  long long at;
  std::string name;
};

struct Seen {
  long long at;
  Rebuild rebuild;
};

// Runs the schedule as the watcher's loop does: changes are told as they
// come, due() is asked at each change and whenever untilNext says, up to
// `end` ms. Rebuilds whose first output is `failing` fail.
std::vector<Seen> simulate(const std::vector<Change>& changes, long long end,
                           LocalMoment start = {{2027, 3, 10}, {12, 0, 0}}, const std::string& failing = {}) {
  RebuildSchedule schedule(boardTable(), start.date);
  std::vector<Seen> seen;
  std::size_t next = 0;
  long long at = 0;
  for (int steps = 0; steps < 100000; ++steps) {
    // Changes are told before due() is asked, so a write at exactly 10000 ms still joins the burst
    // rebuilt at that moment.
    for (; next < changes.size() && changes[next].at <= at; ++next) {
      schedule.changed(changes[next].name, milliseconds(changes[next].at));
    }
    const LocalMoment wall = wallAt(start, at);
    if (std::optional<Rebuild> rebuild = schedule.due(milliseconds(at), wall)) {
      // Comparing the first output is enough for USERS, which leads the table. The failure is told
      // before the rebuild is moved away, and before untilNext() is asked, so that the wait allows
      // for the retry.
      if (!failing.empty() && !rebuild->outputs.empty() && rebuild->outputs.front() == failing) {
        schedule.failed(*rebuild, milliseconds(at));
      }
      seen.push_back({at, std::move(*rebuild)});
    }
    long long wake = at + schedule.untilNext(milliseconds(at), wall).count();
    if (next < changes.size()) wake = std::min(wake, changes[next].at);
    // A wake-up exactly at the end is still played, so a rebuild due then is seen.
    if (wake > end) return seen;
    // A schedule that asks to be woken at once with nothing due would spin.
    if (wake <= at && (next >= changes.size() || changes[next].at > at)) {
      ADD_FAILURE() << "untilNext gave no wait at " << at;
      return seen;
    }
    at = wake;
  }
  ADD_FAILURE() << "the schedule never settled";
  return seen;
}

std::vector<long long> timesOf(const std::vector<Seen>& seen) {
  std::vector<long long> times;
  for (const Seen& s : seen) times.push_back(s.at);
  return times;
}

// A burst of `count` changes of `name`, `gap` ms apart from `first` on.
std::vector<Change> burst(const std::string& name, long long first, int count, long long gap) {
  std::vector<Change> changes;
  for (int i = 0; i < count; ++i) changes.push_back({first + i * gap, name});
  return changes;
}

TEST(RebuildScheduleTest, ChangesAreRebuiltOnceTheyAreQuietOrAtTheLatestTenSecondsOn) {
  struct Case {
    const char* what;
    std::vector<Change> changes;
    long long end;
    std::vector<long long> rebuiltAt;
  };
  // The last of the fifty writes comes at 49 * 20 = 980 ms, so quiet is reached at 2980. Writes
  // every second up to 25000 make three bursts: the first is cut at 10000, the next runs from
  // 11000 to 21000, and the last write gives 27000. Of the writes 1.9 s apart, those at 11400 and
  // 13300 are left for a second burst, due at 15300.
  const Case cases[] = {
      {.what = "one write: two seconds later", .changes = {{0, "LASTON.DAT"}}, .end = 60000, .rebuiltAt = {2000}},
      {.what = "fifty writes in a second: one rebuild once they stop",
       .changes = burst("LASTON.DAT", 0, 50, 20),
       .end = 60000,
       .rebuiltAt = {2980}},
      {.what = "a write every second: rebuilt by ten seconds after the first, then after the last",
       .changes = burst("MULTNODE.DAT", 0, 26, 1000),
       .end = 60000,
       .rebuiltAt = {10000, 21000, 27000}},
      {.what = "writes 1.9 s apart never go quiet: rebuilt at ten seconds",
       .changes = burst("USERS.DAT", 0, 8, 1900),
       .end = 60000,
       .rebuiltAt = {10000, 15300}},
      {.what = "two logons far apart: two rebuilds",
       .changes = {{0, "LASTON.DAT"}, {5000, "LASTON.DAT"}},
       .end = 60000,
       .rebuiltAt = {2000, 7000}},
      {.what = "nothing written: nothing rebuilt", .changes = {}, .end = 600000, .rebuiltAt = {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(timesOf(simulate(c.changes, c.end)), c.rebuiltAt);
  }
}

TEST(RebuildScheduleTest, ARebuildTouchesWhatReadsTheChangedFiles) {
  struct Case {
    const char* what;
    std::vector<Change> changes;
    Rebuild rebuild;
  };
  // The comparison covers every field, so a case that leaves out readSettings, newDay or retry
  // requires it to be false. MULTNODE.DAT changes twice in the second case but is listed once, at
  // its first place.
  const Case cases[] = {
      {.what = "a logoff: the last callers, the front page, the feed",
       .changes = {{0, "LASTON.DAT"}},
       .rebuild = {.changed = {"LASTON.DAT"}, .outputs = {"LASTCALL", "INDEX", "feed"}}},
      {.what = "a logon writes the users and the nodes: both, in the table's order",
       .changes = {{0, "MULTNODE.DAT"}, {300, "USERS.DAT"}, {600, "MULTNODE.DAT"}},
       .rebuild = {.changed = {"MULTNODE.DAT", "USERS.DAT"},
                   .outputs = {"USERS", "NODELIST", "TOPLISTS", "INDEX", "feed"}}},
      {.what = "the settings: everything, read again",
       .changes = {{0, "webtally.cfg"}},
       .rebuild = {.changed = {"webtally.cfg"},
                   .outputs = {"USERS", "LASTCALL", "NODELIST", "TOPLISTS", "INDEX", "feed"},
                   .readSettings = true}},
      {.what = "the system record with a data file: everything, read again",
       .changes = {{0, "LASTON.DAT"}, {100, "RENEGADE.DAT"}},
       .rebuild = {.changed = {"LASTON.DAT", "RENEGADE.DAT"},
                   .outputs = {"USERS", "LASTCALL", "NODELIST", "TOPLISTS", "INDEX", "feed"},
                   .readSettings = true}},
      {.what = "a name the table does not know: everything, the settings kept",
       .changes = {{0, "/srv/bbs/NODES"}},
       .rebuild = {.changed = {"/srv/bbs/NODES"},
                   .outputs = {"USERS", "LASTCALL", "NODELIST", "TOPLISTS", "INDEX", "feed"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<Seen> seen = simulate(c.changes, 60000);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].rebuild, c.rebuild);
  }
}

TEST(RebuildScheduleTest, TheDateAloneRebuildsAtMidnightAndTheMonthsListsAtItsStart) {
  struct Case {
    const char* what;
    LocalMoment start;
    long long end;
    std::vector<long long> rebuiltAt;
    Rebuild first;
  };
  // No changed input is named, since the date alone calls for these. A new month is also a new
  // day, so its rebuild holds the daily outputs too.
  const Rebuild newDay{.outputs = {"USERS", "INDEX"}, .newDay = true};
  const Rebuild newMonth{.outputs = {"USERS", "TOPLISTS", "INDEX"}, .newDay = true, .newMonth = true};
  // The start fixes the distance to midnight: 23:59:58 gives 2000 ms, and noon takes 720 waits of
  // a minute. From 28 to 29 February 2028 the month stays the same, so TOPLISTS is left out.
  const Case cases[] = {
      {.what = "two seconds before midnight",
       .start = {{2027, 3, 10}, {23, 59, 58}},
       .end = 120000,
       .rebuiltAt = {2000},
       .first = newDay},
      {.what = "noon: the next midnight, twelve hours on, found by waking at least once a minute",
       .start = {{2027, 3, 10}, {12, 0, 0}},
       .end = 13 * 3600 * 1000LL,
       .rebuiltAt = {12 * 3600 * 1000LL},
       .first = newDay},
      {.what = "the last day of a month",
       .start = {{2027, 4, 30}, {23, 59, 0}},
       .end = 120000,
       .rebuiltAt = {60000},
       .first = newMonth},
      {.what = "the year's end",
       .start = {{2027, 12, 31}, {23, 59, 59}},
       .end = 5000,
       .rebuiltAt = {1000},
       .first = newMonth},
      {.what = "a leap day's eve",
       .start = {{2028, 2, 28}, {23, 59, 59}},
       .end = 5000,
       .rebuiltAt = {1000},
       .first = newDay},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<Seen> seen = simulate({}, c.end, c.start);
    EXPECT_EQ(timesOf(seen), c.rebuiltAt);
    // A mismatch in the times does not stop the test, so an empty list must not be indexed.
    if (!seen.empty()) {
      EXPECT_EQ(seen[0].rebuild, c.first);
    }
  }
}

// A change still settling at midnight is not hurried by the date: the
// date's outputs go at once, the change's once it is quiet.
TEST(RebuildScheduleTest, MidnightDoesNotCutABurstShort) {
  // Midnight falls at 1000 ms and the burst is quiet at 2000. INDEX is built both times, because
  // the date's rebuild takes nothing off the burst.
  const std::vector<Seen> seen = simulate({{0, "LASTON.DAT"}}, 60000, {{2027, 3, 10}, {23, 59, 59}});
  ASSERT_EQ(timesOf(seen), (std::vector<long long>{1000, 2000}));
  EXPECT_EQ(seen[0].rebuild.outputs, (Names{"USERS", "INDEX"}));
  EXPECT_EQ(seen[1].rebuild.outputs, (Names{"LASTCALL", "INDEX", "feed"}));
}

TEST(RebuildScheduleTest, AFailedRebuildIsTriedAgainAfterAMinuteOrWithTheNextChange) {
  struct Case {
    const char* what;
    std::vector<Change> changes;
    std::vector<long long> rebuiltAt;
    Rebuild last;
  };
  // Each failure sets the next try 60 s on, and the one after 122000 would fall past the end at
  // 130000. In the second case the change is quiet at 12000 and takes the waiting retry along;
  // that rebuild fails as well, which moves the next try from 62000 to 72000. The burst's own
  // input is listed before the retry's.
  const Case cases[] = {
      {.what = "alone: a minute later",
       .changes = {{0, "USERS.DAT"}},
       .rebuiltAt = {2000, 62000, 122000},
       .last = {.changed = {"USERS.DAT"}, .outputs = {"USERS", "TOPLISTS", "feed"}, .retry = true}},
      {.what = "with a change before the minute is up",
       .changes = {{0, "USERS.DAT"}, {10000, "LASTON.DAT"}},
       .rebuiltAt = {2000, 12000, 72000},
       .last = {.changed = {"LASTON.DAT", "USERS.DAT"},
                .outputs = {"USERS", "LASTCALL", "TOPLISTS", "INDEX", "feed"},
                .retry = true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Every rebuild that holds the users' page fails, the retries too.
    const std::vector<Seen> seen = simulate(c.changes, 130000, {{2027, 3, 10}, {12, 0, 0}}, "USERS");
    EXPECT_EQ(timesOf(seen), c.rebuiltAt);
    if (!seen.empty()) {
      // The last rebuild is a retry in both cases, so it shows that failed() carries over the
      // inputs and outputs of the rebuild before it in full.
      EXPECT_EQ(seen.back().rebuild, c.last);
    }
  }
}

}  // namespace
}  // namespace webtally
