/*
 * Makes the moment a sample counts back from, out of a clock or a given day at 20:15, and turns it
 * into seconds.
 */
#include "sample/sample_plan.h"

#include "datetime/unix_time.h"

namespace webtally {

SampleMoment currentMoment(const Clock& clock) {
  // Read once, so that the date and the time cannot come from different sides of midnight.
  const LocalMoment now = clock.now();
  const std::chrono::sys_days today{std::chrono::year{now.date.year} /
                                    std::chrono::month{static_cast<unsigned>(now.date.month)} /
                                    std::chrono::day{static_cast<unsigned>(now.date.day)}};
  return {today, std::chrono::seconds{now.time.hour * 3600 + now.time.minute * 60 + now.time.second}};
}

SampleMoment fixedMoment(std::chrono::sys_days today) { return {today, std::chrono::seconds{20 * 3600 + 15 * 60}}; }

std::int64_t momentSeconds(const SampleMoment& moment) { return dayStart(moment.today) + moment.timeOfDay.count(); }

}  // namespace webtally
