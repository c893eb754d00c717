/*
 * Checks the zone lookup with a table of texts and with a fake environment. The environment test
 * changes one object between calls, so an offset remembered from an earlier call would give a
 * wrong result.
 */
#include "datetime/time_zone.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/fake_environment.h"

namespace webtally {
namespace {

TEST(TimeZoneTest, KnownAndUnknownValues) {
  struct Case {
    std::string tz;
    int hours;
  };
  const std::vector<Case> cases = {
      {"EST05", -5},    {"EST05EDT", -6}, {"CST06", -6},    {"CST06CDT", -7}, {"MST07", -7},
      {"MST07MDT", -8}, {"PST08", -8},    {"PST08PDT", -9}, {"YST09", -9},    {"AST10", -10},
      {"BST11", -11},   {"CET-1", 1},     {"CET-01", 1},    {"EST-10", 10},   {"WST-8", 8},
      {"WST-08", 8},    {"est05edt", -6}, {"Cet-01", 1},  // any letter case
      {"EST5", 0},      {" EST05", 0},    {"EST05 ", 0},    {"EST", 0},       {"", 0},
      {"EST05EDT4", 0}, {"UTC", 0},       {"CET-001", 0},
  };
  for (const Case& c : cases) {
    // The quotes make blanks visible in a failure message, as in the rows for " EST05" and "EST05
    // ".
    SCOPED_TRACE("\"" + c.tz + "\"");
    EXPECT_EQ(zoneOffsetHours(std::optional<std::string>(c.tz)), c.hours);
  }
  // No value returns before the search, unlike the empty text in the table, which is searched for
  // and not found.
  EXPECT_EQ(zoneOffsetHours(std::optional<std::string>()), 0);
}

TEST(TimeZoneTest, ReadsTzFromTheEnvironmentOnEveryCall) {
  FakeEnvironment env;
  EXPECT_EQ(zoneOffsetHours(env), 0);
  env.set("TZ", "pst08pdt");
  EXPECT_EQ(zoneOffsetHours(env), -9);
  env.set("TZ", "WST-8");
  EXPECT_EQ(zoneOffsetHours(env), 8);
  env.unset("TZ");
  env.set("tz", "EST05");  // the variable's own name is exact
  EXPECT_EQ(zoneOffsetHours(env), 0);
}

}  // namespace
}  // namespace webtally
