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

void TopRankings::want(const TopListDef& list, TopPeriod period, std::size_t length) {
  std::optional<TopRanking>& ranking = rankings_[slotOf(list, period)];
  if (period == TopPeriod::month) month_ = true;
  if (ranking && ranking->length() >= length) return;
  ranking.emplace(list, length);
}

// Every record is read, listed or not, so that a month's file made anew
// holds one record per record of USERS.DAT.
void TopRankings::rank(const PageInput& input, RecordStream& records) {
  std::optional<MonthCounts> counts;
  if (month_) counts.emplace(input);
  const UserLayout& layout = input.layouts->users;
  const std::int64_t count = records.recordCount();
  for (std::int64_t index = 0; index < count; ++index) {
    const UserView user(records.record(index), layout);
    UserCounters baseline{};
    if (counts) baseline = counts->baseline(index, user);
    if (!rankedUser(index, user)) continue;
    const UserCounters allTime = countersOf(user);
    const UserCounters sinceMonth = countersSince(allTime, baseline);
    for (std::size_t slot = 0; slot < rankings_.size(); ++slot) {
      if (rankings_[slot]) rankings_[slot]->offer(index, slot % 2 == 1 ? sinceMonth : allTime, user);
    }
  }
  if (counts) {
    counts->finish();
    since_ = counts->since();
  } else {
    since_ = input.today;
  }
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
