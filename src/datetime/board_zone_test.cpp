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

}  // namespace
}  // namespace webtally
