#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "bbsdata/record_stream.h"
#include "bbsdata/top_lists.h"
#include "pages/page_input.h"

namespace webtally {

// The top lists a page or the feed wants, each of a list and a period,
// ranked together in one pass over USERS.DAT.
class TopRankings {
 public:
  TopRankings();

  // Wants `list` over `period`, at least `length` long.
  void want(const TopListDef& list, TopPeriod period, std::size_t length);
  // Wants the date the month's lists count from, without a month's list.
  void wantSince() { month_ = true; }

  // Ranks every list wanted over the users of `records` (USERS.DAT read
  // with input.layouts), reading the month's counters alongside where a
  // month's list or the date is wanted (see MonthCounts).
  void rank(const PageInput& input, RecordStream& records);

  // The same over the board's USERS.DAT as the top lists page finds it;
  // a board without the file ranks nobody.
  void rankBoard(const PageInput& input);

  // The ranked entries of a list wanted, best first.
  std::vector<TopEntry> ranked(const TopListDef& list, TopPeriod period) const;

  // The date text the month's lists count from (today where no month was
  // wanted).
  const std::string& since() const { return since_; }

 private:
  std::vector<std::optional<TopRanking>> rankings_;
  bool month_ = false;
  std::string since_;
};

}  // namespace webtally
