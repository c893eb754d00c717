#pragma once

#include <chrono>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/clock.h"

namespace webtally {

// Times on a steady clock, from any start: when changes were seen and when
// the schedule is asked.
using WatchTime = std::chrono::milliseconds;

// How long the schedule waits.
struct RebuildTiming {
  // A burst of changes is rebuilt once its files were left alone this long,
  std::chrono::milliseconds quiet{2000};
  // but no later than this after its first change, so that a busy board
  // still updates.
  std::chrono::milliseconds longest{10000};
  // A rebuild that failed is tried again after this, or sooner with the
  // next change.
  std::chrono::milliseconds retry{60000};
  // The longest wait untilNext gives: the wall clock is looked at this
  // often, so that a clock set forward or back still finds its midnight.
  std::chrono::milliseconds longestWait{60000};
};

// A watched input and the outputs that read it.
struct WatchedInput {
  // As the watcher reports it.
  std::string name;
  std::vector<std::string> outputs = {};
  // The settings file and the system record: every output is rebuilt and
  // the settings and layouts are read again.
  bool everything = false;
};

// Which outputs read what, and which change with the date alone.
struct RebuildTable {
  // Every output, in the order a rebuild lists them.
  std::vector<std::string> outputs;
  std::vector<WatchedInput> inputs;
  // The outputs that show the date or the users' ages: rebuilt at midnight.
  std::vector<std::string> daily;
  // The outputs that list this month's figures: rebuilt when a month starts.
  std::vector<std::string> monthly;
};

// One rebuild the schedule calls for.
struct Rebuild {
  // The inputs that changed, in the order of their first change; none for
  // a rebuild the date alone calls for.
  std::vector<std::string> changed = {};
  // What to rebuild, in the table's order.
  std::vector<std::string> outputs = {};
  // The settings and layouts are to be read again first.
  bool readSettings = false;
  // The date changed (midnight) or the month did since the last rebuild.
  bool newDay = false;
  bool newMonth = false;
  // It holds outputs of a rebuild that failed.
  bool retry = false;
  friend bool operator==(const Rebuild&, const Rebuild&) = default;
};

// When to rebuild what, from the changes seen and the clocks: a burst of
// changes gives one rebuild once its files are quiet (or at the latest a
// set time after its first change), and the date's outputs are rebuilt
// when the wall clock's date changes, whether or not a file did. Outputs
// no change touches are never rebuilt.
class RebuildSchedule {
 public:
  // `built` is the wall clock's date of the first, full build.
  RebuildSchedule(RebuildTable table, LocalDate built, RebuildTiming timing = {});

  // The watched input `name` changed at `at`. A name the table does not
  // list touches every output. An input caught mid-record is told again
  // as changed, so that it is read after the next quiet.
  void changed(const std::string& name, WatchTime at);
  // `rebuild`, taken from due(), failed at `at`: its outputs are tried
  // again after the retry time, or with an earlier rebuild.
  void failed(const Rebuild& rebuild, WatchTime at);
  // What to rebuild now, `wall` being the wall clock's reading at `at`;
  // nothing when nothing is due. What it returns is taken off the schedule.
  std::optional<Rebuild> due(WatchTime at, const LocalMoment& wall);
  // How long after `at` due() may next have something: how long to wait
  // for changes before asking it again.
  std::chrono::milliseconds untilNext(WatchTime at, const LocalMoment& wall) const;

 private:
  // Outputs waiting for their time, with what calls for them.
  struct Pending {
    std::set<std::string> outputs;
    std::vector<std::string> changed;
    bool readSettings = false;
    bool any() const { return !outputs.empty() || readSettings; }
  };
  void touch(Pending& pending, const std::string& name) const;
  void addOutputs(Pending& pending, const std::vector<std::string>& outputs) const;
  std::optional<WatchTime> burstDue() const;

  RebuildTable table_;
  RebuildTiming timing_;
  LocalDate built_;
  Pending burst_;
  WatchTime firstChange_{};
  WatchTime lastChange_{};
  Pending retry_;
  WatchTime retryAt_{};
};

}  // namespace webtally
