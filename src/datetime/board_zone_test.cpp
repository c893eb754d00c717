#include "datetime/board_zone.h"

#include <gtest/gtest.h>

#include "support/fake_environment.h"
#include "support/fixed_clock.h"

namespace webtally {
namespace {

TEST(BoardZoneTest, ZoneTexts) {
  struct Case {
    const char* text;
    std::optional<int> seconds;
  };
  const Case cases[] = {
      {"UTC", 0},
      {"utc", 0},
      {"+00:00", 0},
      {"+01:00", 3600},
      {"-05:00", -18000},
      {"+0530", 19800},
      {"+05:30", 19800},
      {"-03", -10800},
      {"+23:59", 23 * 3600 + 59 * 60},
      {"", std::nullopt},
      {"+24:00", std::nullopt},
      {"+01:60", std::nullopt},
      {"+1", std::nullopt},
      {"+01:0", std::nullopt},
      {"+01:00 ", std::nullopt},
      {"01:00", std::nullopt},
      {"America/New_York", std::nullopt},
      {"EST05", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(readZoneOffset(c.text), c.seconds);
  }
}

// The named zone wins; a TZ that shifts the times means a clock kept on
// UTC; otherwise the machine's zone, asked for every moment. A name that
// is no zone is reported and the other rules decide.
TEST(BoardZoneTest, ChoiceOfZone) {
  FixedClock clock({2004, 7, 4});
  clock.setZoneOffset(7200);
  struct Case {
    const char* name;
    std::map<std::string, std::string> vars;
    int offset;
    std::optional<std::string> unread;
  };
  const Case cases[] = {
      {"nothing set: the machine's zone", {}, 7200, std::nullopt},
      {"a TZ of no shift: the machine's", {{"TZ", "Europe/Berlin"}}, 7200, std::nullopt},
      {"a shifting TZ: UTC", {{"TZ", "est05"}}, 0, std::nullopt},
      {"named", {{"WEBTALLY_BOARD_ZONE", "-05:00"}}, -18000, std::nullopt},
      {"named beside a shifting TZ", {{"WEBTALLY_BOARD_ZONE", "+01:00"}, {"TZ", "EST05"}}, 3600, std::nullopt},
      {"empty: as if unset", {{"WEBTALLY_BOARD_ZONE", ""}}, 7200, std::nullopt},
      {"no zone", {{"WEBTALLY_BOARD_ZONE", "Mars"}}, 7200, "Mars"},
      {"no zone beside a shifting TZ", {{"WEBTALLY_BOARD_ZONE", "Mars"}, {"TZ", "CET-1"}}, 0, "Mars"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const FakeEnvironment env(c.vars);
    const BoardZoneChoice choice = boardZoneOf(env, clock);
    EXPECT_EQ(choice.zone.offsetAt(1089000000), c.offset);
    EXPECT_EQ(choice.unreadValue, c.unread);
  }
}

// A machine whose clock goes from -05:00 to -04:00 at 02:00 on
// 2024-03-10, as New York's did; it counts the questions asked.
class SpringForwardClock : public Clock {
 public:
  static constexpr std::int64_t kChange = 1710036000;  // 2024-03-10 02:00 on the clock
  LocalDate today() const override { return {}; }
  LocalMoment now() const override { return {}; }
  int utcOffsetAt(std::int64_t wallSeconds) const override {
    ++asked;
    return wallSeconds < kChange ? -18000 : -14400;
  }
  mutable int asked = 0;
};

// Every moment gets the offset of its own moment, also on the day the
// zone changes, while a day's moments cost the system a question or two.
TEST(BoardZoneTest, TheMachinesZoneMomentByMoment) {
  const SpringForwardClock clock;
  const BoardZone zone(clock);
  const std::int64_t change = SpringForwardClock::kChange;
  struct Case {
    const char* name;
    std::int64_t t;
    int offset;
  };
  const Case cases[] = {
      {"the day before", change - 86400, -18000},
      {"the day's first second", change - 7200, -18000},
      {"a second before the change", change - 1, -18000},
      {"the change", change, -14400},
      {"the day's last second", change + 79199, -14400},
      {"the day after", change + 86400, -14400},
      {"before 1970", -1000, -18000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(zone.offsetAt(static_cast<std::int32_t>(c.t)), c.offset);
  }
  clock.asked = 0;
  // The day after, from its first minute to its last: asked about above.
  const std::int64_t dayAfter = change - 7200 + 86400;
  for (int minute = 0; minute < 24 * 60; ++minute) zone.offsetAt(static_cast<std::int32_t>(dayAfter + minute * 60));
  EXPECT_EQ(clock.asked, 0);
}

}  // namespace
}  // namespace webtally
