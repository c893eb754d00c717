#pragma once

#include <optional>
#include <string>

#include "platform/environment.h"

namespace webtally {

// Hours east of UTC for a TZ value. The value is upper-cased (ASCII letters
// only) and must equal one of the known zone texts as a whole: "EST05" -5,
// "EST05EDT" -6, "CST06" -6, "CST06CDT" -7, "MST07" -7, "MST07MDT" -8,
// "PST08" -8, "PST08PDT" -9, "YST09" -9, "AST10" -10, "BST11" -11,
// "CET-1" and "CET-01" +1, "EST-10" +10, "WST-8" and "WST-08" +8.
// Anything else, an empty value or no value gives 0. A daylight-saving
// suffix means one fixed hour further west; no date-based rule is applied.
int zoneOffsetHours(const std::optional<std::string>& tz);

// The offset for the environment's TZ variable, read afresh on every call.
int zoneOffsetHours(const Environment& env);

}  // namespace webtally
