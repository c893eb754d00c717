/*
 * Finds a fixed hour offset by upper-casing the TZ text once and scanning a small table for an
 * entry equal to it. The environment overload feeds its variable into the same lookup, so a
 * missing variable ends up as 0 like an unknown text.
 */
#include "datetime/time_zone.h"

#include <array>
#include <string_view>

#include "base/text_utils.h"

namespace webtally {
namespace {

struct Zone {
  std::string_view name;
  int offsetHours;
};

// Names have to be in capitals, since they are compared with the upper-cased value.
constexpr std::array<Zone, 16> kZones = {{
    {"EST05", -5},
    {"EST05EDT", -6},
    {"CST06", -6},
    {"CST06CDT", -7},
    {"MST07", -7},
    {"MST07MDT", -8},
    {"PST08", -8},
    {"PST08PDT", -9},
    {"YST09", -9},
    {"AST10", -10},
    {"BST11", -11},
    {"CET-1", 1},
    {"CET-01", 1},
    {"EST-10", 10},
    {"WST-8", 8},
    {"WST-08", 8},
}};

}  // namespace

int zoneOffsetHours(const std::optional<std::string>& tz) {
  if (!tz) return 0;
  const std::string value = upperCase(*tz);
  for (const Zone& zone : kZones) {
    if (value == zone.name) return zone.offsetHours;
  }
  return 0;
}

int zoneOffsetHours(const Environment& env) { return zoneOffsetHours(env.get("TZ")); }

}  // namespace webtally
