/*
 * Gathers changed inputs into one pending burst and failed rebuilds into a second pending set,
 * then hands them out as a single rebuild. Changes and failures arrive with their times, due()
 * takes whatever has come due and adds what a new date calls for, and untilNext() says how long to
 * wait before asking again. No clock is read here, so the caller must take its times for all of
 * them from the same steady clock.
 */
#include "run/rebuild_schedule.h"

#include <algorithm>

namespace webtally {

namespace {

bool sameDate(const LocalDate& a, const LocalDate& b) {
  return a.year == b.year && a.month == b.month && a.day == b.day;
}

void merge(std::vector<std::string>& into, const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    if (std::find(into.begin(), into.end(), name) == into.end()) into.push_back(name);
  }
}

}  // namespace

RebuildSchedule::RebuildSchedule(RebuildTable table, LocalDate built, RebuildTiming timing)
    : table_(std::move(table)), timing_(timing), built_(built) {}

void RebuildSchedule::addOutputs(Pending& pending, const std::vector<std::string>& outputs) const {
  pending.outputs.insert(outputs.begin(), outputs.end());
}

void RebuildSchedule::touch(Pending& pending, const std::string& name) const {
  const auto input =
      std::find_if(table_.inputs.begin(), table_.inputs.end(), [&](const WatchedInput& in) { return in.name == name; });
  // Something watched that the table does not know of may be read by any
  // page: rebuilding all is never wrong, only slower.
  if (input == table_.inputs.end()) {
    addOutputs(pending, table_.outputs);
  } else if (input->everything) {
    addOutputs(pending, table_.outputs);
    pending.readSettings = true;
  } else {
    addOutputs(pending, input->outputs);
  }
  merge(pending.changed, {name});
}

void RebuildSchedule::changed(const std::string& name, WatchTime at) {
  // Both times are set before touch() adds the name, since an empty list marks the start of a
  // burst.
  if (burst_.changed.empty()) firstChange_ = at;
  lastChange_ = burst_.changed.empty() ? at : std::max(lastChange_, at);
  touch(burst_, name);
}

void RebuildSchedule::failed(const Rebuild& rebuild, WatchTime at) {
  // due() empties the set it hands out, so a retry that fails again waits the full time anew.
  if (!retry_.any()) retryAt_ = at + timing_.retry;
  addOutputs(retry_, rebuild.outputs);
  merge(retry_.changed, rebuild.changed);
  retry_.readSettings = retry_.readSettings || rebuild.readSettings;
}

std::optional<WatchTime> RebuildSchedule::burstDue() const {
  if (burst_.changed.empty()) return std::nullopt;
  // With the default timing, writes each second from 0 to 10000 ms give min(12000, 10000), so the
  // burst is due at 10000.
  return std::min(lastChange_ + timing_.quiet, firstChange_ + timing_.longest);
}

std::optional<Rebuild> RebuildSchedule::due(WatchTime at, const LocalMoment& wall) {
  Pending take;
  Rebuild rebuild;
  if (const std::optional<WatchTime> when = burstDue(); when && *when <= at) {
    take = std::move(burst_);
    burst_ = Pending{};
  }
  // A retry goes with any rebuild there is, or alone at its time.
  if (retry_.any() && (take.any() || retryAt_ <= at || !sameDate(wall.date, built_))) {
    addOutputs(take, {retry_.outputs.begin(), retry_.outputs.end()});
    merge(take.changed, retry_.changed);
    take.readSettings = take.readSettings || retry_.readSettings;
    retry_ = Pending{};
    rebuild.retry = true;
  }
  if (!sameDate(wall.date, built_)) {
    rebuild.newDay = true;
    rebuild.newMonth = wall.date.month != built_.month || wall.date.year != built_.year;
    addOutputs(take, table_.daily);
    if (rebuild.newMonth) addOutputs(take, table_.monthly);
    // Moved on only after the comparisons above, which need the old date; the next call then finds
    // no new day.
    built_ = wall.date;
  }
  if (!take.any()) return std::nullopt;
  // The set is sorted by name, so walking the table restores its order; a daily or monthly name
  // missing from the table's outputs would be dropped here.
  for (const std::string& output : table_.outputs) {
    if (take.outputs.count(output) != 0) rebuild.outputs.push_back(output);
  }
  rebuild.changed = std::move(take.changed);
  rebuild.readSettings = take.readSettings;
  return rebuild;
}

std::chrono::milliseconds RebuildSchedule::untilNext(WatchTime at, const LocalMoment& wall) const {
  const int secondOfDay = wall.time.hour * 3600 + wall.time.minute * 60 + wall.time.second;
  std::chrono::milliseconds wait =
      std::min(timing_.longestWait, std::chrono::milliseconds((86400 - secondOfDay) * 1000LL));
  if (const std::optional<WatchTime> when = burstDue()) wait = std::min(wait, *when - at);
  if (retry_.any()) wait = std::min(wait, retryAt_ - at);
  // A time already past gives a negative wait, which becomes zero.
  return std::max(wait, std::chrono::milliseconds(0));
}

}  // namespace webtally
