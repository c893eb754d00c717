/*
 * Builds a day's record by counting back from the sample's day, then draws each count from chance
 * with a salt of its own. The callers are settled first, because posts, emails and downloads are
 * scaled from them.
 */
#include "sample/sample_history.h"

#include <algorithm>
#include <array>

#include "datetime/date_text.h"
#include "datetime/unix_time.h"
#include "sample/sample_chance.h"

namespace webtally {

DayValues sampleDay(const SampleMoment& m, const SampleSizes& sizes, std::uint32_t index) {
  // With 60 days, index 59 goes back 1 day and index 0 goes back 60.
  const std::chrono::sys_days day = m.today - std::chrono::days{static_cast<std::int64_t>(sizes.days - index)};
  const unsigned weekday = std::chrono::weekday{day}.c_encoding();  // 0 = Sunday
  // Busy weekends, a Friday night bump, quiet mid-week days.
  static constexpr std::array<int, 7> kRhythm{30, 10, 8, 12, 14, 24, 34};
  auto roll = [&](std::uint64_t salt, int range) {
    return static_cast<std::int32_t>(chance(salt, index) % static_cast<std::uint64_t>(range));
  };
  DayValues d;
  d.historyDate = dayText(day);
  d.historyMoment = storedTime(dayStart(day) + 1);
  // A Tuesday can come to 8 + 0 - 4 = 4, which is raised to 5.
  d.callers = std::clamp(kRhythm[weekday] + roll(20, 22) - 4, 5, 60);
  const std::int32_t newUserRoll = roll(21, 10);
  // Rolls 0 to 4 give none, 5 to 7 one, 8 two and 9 three.
  d.newUsers = newUserRoll < 5 ? 0 : newUserRoll < 8 ? 1 : newUserRoll < 9 ? 2 : 3;
  d.messagePosts = d.callers + roll(22, d.callers * 2 + 1);
  d.emailSent = roll(23, d.callers / 3 + 2);
  d.feedbackSent = roll(24, 3);
  d.errors = roll(25, 10) == 0 ? 1 : 0;
  d.uploads = roll(26, 7);
  d.downloads = d.callers / 2 + roll(27, 15);
  d.uploadKbytes = d.uploads * (200 + roll(28, 1800));
  d.downloadKbytes = d.downloads * (150 + roll(29, 1350));
  return d;
}

}  // namespace webtally
