#include "pages/top_rankings.h"

#include <algorithm>
#include <memory>

#include "colour/path_hint.h"
#include "pages/month_file.h"
#include "pages/row_workers.h"

namespace webtally {
namespace {

// Each list's two periods side by side.
std::size_t slotOf(const TopListDef& list, TopPeriod period) {
  return static_cast<std::size_t>(&list - topLists().data()) * 2 + (period == TopPeriod::month ? 1 : 0);
}

// The wanted lists of each period.
void sortByPeriod(std::vector<std::optional<TopRanking>>& rankings, std::vector<TopRanking*>& allTime,
                  std::vector<TopRanking*>& month) {
  allTime.clear();
  month.clear();
  for (std::size_t slot = 0; slot < rankings.size(); ++slot) {
    if (rankings[slot]) (slot % 2 == 1 ? month : allTime).push_back(&*rankings[slot]);
  }
}

// Offers the user of record `index`, of the totals `totals`, whose month
// counts from `baseline`. Most users counted nothing since the month
// began (their totals are still those kept), and a value of 0 enters no
// list: the month's lists are not asked.
void offerTo(const std::vector<TopRanking*>& allTime, const std::vector<TopRanking*>& month, std::int64_t index,
             const UserView& user, const UserCounters& totals, const UserCounters& baseline) {
  if (!rankedUser(index, user)) return;
  for (TopRanking* ranking : allTime) ranking->offer(index, totals, user);
  if (month.empty() || totals == baseline) return;
  const UserCounters sinceMonth = countersSince(totals, baseline);
  if (std::ranges::all_of(sinceMonth, [](std::int64_t count) { return count == 0; })) return;
  for (TopRanking* ranking : month) ranking->offer(index, sinceMonth, user);
}

}  // namespace

TopRankings::TopRankings() : rankings_(topLists().size() * 2) {}

TopRankings::~TopRankings() = default;

void TopRankings::want(const TopListDef& list, TopPeriod period, std::size_t length) {
  std::optional<TopRanking>& ranking = rankings_[slotOf(list, period)];
  if (period == TopPeriod::month) month_ = true;
  if (ranking && ranking->length() >= length) return;
  ranking.emplace(list, length);
}

void TopRankings::begin(const PageInput& input) {
  warnings_.clear();
  if (month_) {
    counts_ = std::make_unique<MonthCounts>(input);
    warnings_ = counts_->takeWarnings();
  }
  since_ = input.today;
  sortByPeriod(rankings_, allTime_, monthRankings_);
}

void TopRankings::offer(std::int64_t index, const UserView& user) {
  const UserCounters totals = readCounters_(user);
  const UserCounters baseline = counts_ ? counts_->baseline(index, user, totals) : UserCounters{};
  offerTo(allTime_, monthRankings_, index, user, totals, baseline);
}

std::unique_ptr<TopRankingBlock> TopRankings::makeBlock() const {
  std::vector<std::optional<TopRanking>> empty(rankings_.size());
  for (std::size_t slot = 0; slot < rankings_.size(); ++slot) {
    if (rankings_[slot]) empty[slot].emplace(rankings_[slot]->list(), rankings_[slot]->length());
  }
  return std::make_unique<TopRankingBlock>(std::move(empty),
                                           counts_ ? std::make_unique<MonthBlock>(*counts_) : nullptr);
}

void TopRankings::take(TopRankingBlock& block) {
  if (counts_ && block.month_) counts_->take(*block.month_);
  for (std::size_t slot = 0; slot < rankings_.size(); ++slot) {
    if (rankings_[slot] && block.rankings_[slot]) rankings_[slot]->absorb(*block.rankings_[slot]);
  }
}

void TopRankings::finish() {
  if (!counts_) return;
  counts_->finish();
  since_ = counts_->since();
  for (Problem& warning : counts_->takeWarnings()) warnings_.push_back(std::move(warning));
  counts_.reset();
}

void TopRankings::reportWarnings(Console& problems) {
  for (const Problem& warning : warnings_) writeProblem(problems, warning.text, warning.hint);
  warnings_.clear();
}

void TopRankings::rank(const PageInput& input, RecordStream& records) {
  try {
    begin(input);
    const UserLayout& layout = input.layouts->users;
    const std::int64_t count = records.recordCount();
    if (rendersInParallel(input.rowSharing, count, records.recordBytes())) {
      // A large board's users are ranked in blocks, as a page's rows are
      // rendered, each block by its own lists; the blocks are taken in, in
      // record order, at their turns. Nothing is written: a block's rows
      // are empty.
      const auto makeRenderer = [&]() -> BlockRenderer {
        std::shared_ptr<TopRankingBlock> block = makeBlock();
        return {.row = [block, &layout](std::int64_t index, RecordBytes record,
                                        std::string&) { block->offer(index, UserView(record, layout)); },
                .turn =
                    [this, block](bool listed) {
                      if (listed) take(*block);
                      block->clear();
                    }};
      };
      renderRecordBlocks(records, 0, input.rowSharing, 1, makeRenderer, [](std::string_view) {});
    } else {
      for (std::int64_t index = 0; index < count; ++index) {
        const RecordBytes record = records.record(index);
        if (record.empty()) break;
        offer(index, UserView(record, layout));
      }
    }
    finish();
  } catch (...) {
    // The month file made anew is dropped unfinished, and the lock given
    // back, before the failure is reported.
    counts_.reset();
    reportWarnings(input.problemConsole());
    throw;
  }
  reportWarnings(input.problemConsole());
}

TopRankingBlock::TopRankingBlock(std::vector<std::optional<TopRanking>> rankings, std::unique_ptr<MonthBlock> month)
    : rankings_(std::move(rankings)), month_(std::move(month)) {
  sortByPeriod(rankings_, allTime_, monthRankings_);
}

TopRankingBlock::~TopRankingBlock() = default;

void TopRankingBlock::offer(std::int64_t index, const UserView& user) {
  const UserCounters totals = readCounters_(user);
  const UserCounters baseline = month_ ? month_->baseline(index, user, totals) : UserCounters{};
  offerTo(allTime_, monthRankings_, index, user, totals, baseline);
}

void TopRankingBlock::clear() {
  if (month_) month_->clear();
  for (TopRanking* ranking : allTime_) ranking->clear();
  for (TopRanking* ranking : monthRankings_) ranking->clear();
}

std::vector<TopEntry> TopRankings::ranked(const TopListDef& list, TopPeriod period) const {
  const std::optional<TopRanking>& ranking = rankings_[slotOf(list, period)];
  return ranking ? ranking->ranked() : std::vector<TopEntry>{};
}

}  // namespace webtally
