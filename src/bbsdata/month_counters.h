#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "bbsdata/byte_fields.h"
#include "bbsdata/top_lists.h"

namespace webtally {

// The file in which webtally keeps each user's totals as they stood at its
// first run of a month, so that a month's top lists count what rose since.
// Its records are all kMonthRecordSize bytes: first a header (the month,
// the date the counts start from), then one record per user in the order
// of USERS.DAT (a 32-bit mark of the handle, the first-on stamp, the ten
// totals of kCountedFields).
inline constexpr std::size_t kMonthRecordSize = 48;

// What the header says: the month (year * 100 + month) and the date text
// the counts start from ("MM-DD-YYYY").
struct MonthHeader {
  std::int32_t month = 0;
  std::string since;
};

// The header record's bytes.
std::string monthHeaderBytes(const MonthHeader& header);

// The header read from `bytes` (a whole record); nothing where they are no
// header of this file.
std::optional<MonthHeader> readMonthHeader(RecordBytes bytes);

// The month of a date text "MM-DD-YYYY", as the header holds it.
std::int32_t monthOfDate(std::string_view dateText);

// Appends one user's record to `out`: what tells the user apart and the
// totals `counters` (countersOf(user)).
void appendMonthUser(std::string& out, const UserView& user, const UserCounters& counters);

// What a user's month counts from: the totals `kept` holds where it is the
// same user (the handle and the first-on stamp agree), else 0 for each (a
// new user, or a deleted user's record that now holds another).
UserCounters monthBaseline(RecordBytes kept, const UserView& user);

}  // namespace webtally
