#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/problem.h"
#include "bbsdata/record_stream.h"
#include "bbsdata/top_lists.h"
#include "pages/page_input.h"

namespace webtally {

class MonthBlock;
class MonthCounts;
class TopRankingBlock;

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
  // month's list or the date is wanted (see MonthCounts), and writes the
  // month's warnings on the problem console, a failure's too before it is
  // thrown on.
  void rank(const PageInput& input, RecordStream& records);

  // The same, step by step, for a pass that reads USERS.DAT for more than
  // the lists: begin, then offer each user of a record of USERS.DAT in
  // increasing record order (records left out, as deleted users are by
  // the user list, count nothing this month), then finish, and
  // reportWarnings where the lists are shown. A file that ends early (it
  // shrank while it was read) ends the offers: the users gone are not
  // ranked, and count from 0 next time.
  void begin(const PageInput& input);
  void offer(std::int64_t index, const UserView& user);
  void finish();
  void reportWarnings(Console& problems);

  // Between begin and finish, for a pass in blocks on several threads:
  // each block's users are offered to a block of its own (one made here
  // for each thread, before the threads start, and used by that thread
  // alone), which is taken in here at the block's turn, the blocks in
  // record order, one at a time. Gives the same lists and month's file as
  // offering every user here.
  std::unique_ptr<TopRankingBlock> makeBlock() const;
  void take(TopRankingBlock& block);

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
  CountersReader readCounters_;
  // The month's warnings, from begin and finish.
  std::vector<Problem> warnings_;
};

// One block of users of a ranking pass on several threads (see
// TopRankings::makeBlock): lists of the same lengths as the whole's, of
// the block's users alone.
// On cache lines of its own, as each thread's block is made on the
// pass's thread next to the others (see MonthBlock).
class alignas(128) TopRankingBlock {
 public:
  TopRankingBlock(std::vector<std::optional<TopRanking>> rankings, std::unique_ptr<MonthBlock> month);
  ~TopRankingBlock();
  TopRankingBlock(const TopRankingBlock&) = delete;
  TopRankingBlock& operator=(const TopRankingBlock&) = delete;

  // As TopRankings::offer.
  void offer(std::int64_t index, const UserView& user);
  // Forgets the block's users, for the next block.
  void clear();

 private:
  friend class TopRankings;

  std::vector<std::optional<TopRanking>> rankings_;
  // Nothing where no month is wanted.
  std::unique_ptr<MonthBlock> month_;
  std::vector<TopRanking*> allTime_;
  std::vector<TopRanking*> monthRankings_;
  CountersReader readCounters_;
};

}  // namespace webtally
