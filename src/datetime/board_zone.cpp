/*
 * Works out how many seconds the board's clock is ahead of UTC at a stored moment. boardZoneOf
 * picks the zone from the environment, reading a named one through readZoneOffset. offsetAt then
 * answers moment by moment: at once for a fixed zone, otherwise through dayOf, which keeps the
 * offsets of a day's two ends in a map with an array of slots in front. A zone built on a Clock
 * holds only a pointer to it, so the clock must outlive the zone.
 */
#include "datetime/board_zone.h"

#include "base/text_utils.h"
#include "datetime/time_zone.h"

namespace webtally {
namespace {

// The number of the two digits at `at`, or nothing.
std::optional<int> twoDigitsAt(std::string_view text, std::size_t at) {
  if (at + 2 > text.size()) return std::nullopt;
  const char tens = text[at];
  const char units = text[at + 1];
  if (tens < '0' || tens > '9' || units < '0' || units > '9') return std::nullopt;
  return (tens - '0') * 10 + (units - '0');
}

}  // namespace

int BoardZone::offsetAt(std::int32_t stored) const {
  if (system_ == nullptr) return fixedSeconds_;
  // Floor division: the days before 1970 stay apart from those after.
  const std::int64_t start = std::int64_t{stored} - (std::int64_t{stored} % 86400 + 86400) % 86400;
  // A stored -1000 gives start -86400, the day before the epoch; truncating division would have
  // put it on day 0.
  const DayOffsets day = dayOf(start);
  return day.first == day.last ? day.first : system_->utcOffsetAt(stored);
}

BoardZone::DayOffsets BoardZone::dayOf(std::int64_t start) const {
  if (recent_.empty()) recent_.resize(kRecentDays);
  // The unsigned cast keeps the index in range before 1970: day -1 lands in slot 1023.
  RecentDay& slot = recent_[static_cast<std::uint64_t>(start / 86400) % kRecentDays];
  if (slot.start == start) return slot.offsets;
  auto [at, added] = days_.try_emplace(start, DayOffsets{0, 0});
  if (added) at->second = {system_->utcOffsetAt(start), system_->utcOffsetAt(start + 86399)};
  slot = {.start = start, .offsets = at->second};
  return at->second;
}

std::optional<int> readZoneOffset(std::string_view text) {
  if (upperCase(std::string(text)) == "UTC") return 0;
  if (text.empty() || (text[0] != '+' && text[0] != '-')) return std::nullopt;
  const int sign = text[0] == '-' ? -1 : 1;
  const std::optional<int> hours = twoDigitsAt(text, 1);
  if (!hours || *hours > 23) return std::nullopt;
  int minutes = 0;
  if (text.size() > 3) {
    // "+hh:mm" or "+hhmm".
    const std::size_t at = text[3] == ':' ? 4 : 3;
    const std::optional<int> read = twoDigitsAt(text, at);
    // The exact length turns away trailing text: "+01:00 " has 7 characters where at + 2 is 6.
    if (!read || *read > 59 || text.size() != at + 2) return std::nullopt;
    minutes = *read;
  }
  return sign * (*hours * 3600 + minutes * 60);
}

BoardZoneChoice boardZoneOf(const Environment& env, const Clock& clock) {
  BoardZoneChoice choice{BoardZone(clock), {}};
  const std::optional<std::string> named = env.get(std::string(kBoardZoneVariable));
  if (named && !named->empty()) {
    if (const std::optional<int> seconds = readZoneOffset(*named)) {
      choice.zone = BoardZone(*seconds);
      return choice;
    }
    choice.unreadValue = *named;
  }
  // Also reached after an unreadable name, whose value is already kept in unreadValue.
  if (zoneOffsetHours(env) != 0) choice.zone = BoardZone(0);
  return choice;
}

}  // namespace webtally
