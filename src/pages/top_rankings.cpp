#include "pages/top_rankings.h"

#include <memory>

#include "pages/month_file.h"
#include "pages/page_plan.h"
#include "pages/page_records.h"

namespace webtally {
namespace {

// Each list's two periods side by side.
std::size_t slotOf(const TopListDef& list, TopPeriod period) {
  return static_cast<std::size_t>(&list - topLists().data()) * 2 + (period == TopPeriod::month ? 1 : 0);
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
  if (month_) counts_ = std::make_unique<MonthCounts>(input);
  since_ = input.today;
  allTime_.clear();
  monthRankings_.clear();
  for (std::size_t slot = 0; slot < rankings_.size(); ++slot) {
    if (rankings_[slot]) (slot % 2 == 1 ? monthRankings_ : allTime_).push_back(&*rankings_[slot]);
  }
}

void TopRankings::offer(std::int64_t index, const UserView& user) {
  UserCounters baseline{};
  if (counts_) baseline = counts_->baseline(index, user);
  if (!rankedUser(index, user)) return;
  const UserCounters totals = countersOf(user);
  for (TopRanking* ranking : allTime_) ranking->offer(index, totals, user);
  if (monthRankings_.empty()) return;
  const UserCounters sinceMonth = countersSince(totals, baseline);
  for (TopRanking* ranking : monthRankings_) ranking->offer(index, sinceMonth, user);
}

void TopRankings::finish() {
  if (!counts_) return;
  counts_->finish();
  since_ = counts_->since();
  counts_.reset();
}

void TopRankings::rank(const PageInput& input, RecordStream& records) {
  begin(input);
  const UserLayout& layout = input.layouts->users;
  const std::int64_t count = records.recordCount();
  for (std::int64_t index = 0; index < count; ++index) offer(index, UserView(records.record(index), layout));
  finish();
}

void TopRankings::rankBoard(const PageInput& input) {
  PageData data = findPageData(input, kTopPage);
  const std::unique_ptr<InputFile> file = openPageRecords(input, kTopPage, data, KeptStep::none);
  PageInput fitted = input;
  fitted.layouts = &data.layouts;
  RecordStream records(*file, kTopPage.recordSize(data.layouts), data.fileName);
  rank(fitted, records);
}

std::vector<TopEntry> TopRankings::ranked(const TopListDef& list, TopPeriod period) const {
  const std::optional<TopRanking>& ranking = rankings_[slotOf(list, period)];
  return ranking ? ranking->ranked() : std::vector<TopEntry>{};
}

}  // namespace webtally
