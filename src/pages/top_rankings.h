#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bbsdata/record_stream.h"
#include "bbsdata/top_lists.h"
#include "pages/page_input.h"

namespace webtally {

class MonthCounts;

// The top lists a page or the feed wants, each of a list and a period,
// ranked together in one pass over USERS.DAT.
class TopRankings {
 public:
  TopRankings();
  ~TopRankings();
  TopRankings(const TopRankings&) = delete;
  TopRankings& operator=(const TopRankings&) = delete;

  // Wants `list` over `period`, at least `length` long.
  void want(const TopListDef& list, TopPeriod period, std::size_t length);
  // Wants the date the month's lists count from, without a month's list.
  void wantSince() { month_ = true; }

  // Ranks every list wanted over the users of `records` (USERS.DAT read
  // with input.layouts), reading the month's counters alongside where a
  // month's list or the date is wanted (see MonthCounts).
  void rank(const PageInput& input, RecordStream& records);

  // The same, step by step, for a pass that reads USERS.DAT for more than
  // the lists: begin, then offer each user of a record of USERS.DAT in
  // increasing record order (records left out, as deleted users are by
  // the user list, count nothing this month), then finish.
  void begin(const PageInput& input);
  void offer(std::int64_t index, const UserView& user);
  void finish();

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
  // While ranking: the month's counters, and the lists of each period.
  std::unique_ptr<MonthCounts> counts_;
  std::vector<TopRanking*> allTime_;
  std::vector<TopRanking*> monthRankings_;
};

}  // namespace webtally
