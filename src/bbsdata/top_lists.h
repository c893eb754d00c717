#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "bbsdata/bbs_layouts.h"

namespace webtally {

// The running totals of one user the top lists count, in the order of
// kCountedFields.
inline constexpr std::array<UserField, 10> kCountedFields = {
    UserField::calls,         UserField::messagesPosted,  UserField::emailSent,  UserField::feedbackSent,
    UserField::filesUploaded, UserField::filesDownloaded, UserField::kbUploaded, UserField::kbDownloaded,
    UserField::minutesOnline, UserField::filePoints,
};
using UserCounters = std::array<std::int64_t, kCountedFields.size()>;

// A user's totals as the record holds them (a 16-bit count as 0..65535; a
// field the version lacks as 0).
UserCounters countersOf(const UserView& user);

// What a list ranks by: a count, or a quotient of two counts.
struct TopValue {
  std::int64_t above = 0;
  // 1 for a count. A quotient whose count below the line is 0 is taken as
  // divided by 1, so a user who uploaded without downloading ranks by what
  // he uploaded.
  std::int64_t below = 1;
};

// Whether `a` ranks before `b`: the larger value (quotients compared
// exactly, not rounded). Counts are at most 2^31 and quotients' lines at
// least 1, so the cross products fit 64 bits.
inline bool rankedBefore(const TopValue& a, const TopValue& b) { return a.above * b.below > b.above * a.below; }

// The value as a page shows it: a count in decimal, a quotient with two
// decimals, cut, not rounded ("2.50").
std::string topValueText(const TopValue& value, bool quotient);

// One of the lists a page can rank.
struct TopListDef {
  // As a template's tag names it ("calls").
  std::string_view name;
  // The list's heading ("Top callers").
  std::string_view title;
  // What its values count ("calls").
  std::string_view unit;
  // The count ranked by, or above the line of a quotient.
  std::size_t counted;
  // For a quotient, the count below the line; nothing for a count.
  std::optional<std::size_t> below = std::nullopt;
};

// Every list, in the order the feed gives them.
std::span<const TopListDef> topLists();

// The list called `name` (letter case aside); nullptr for none.
const TopListDef* topListNamed(std::string_view name);

// The list name nearest to `name`, for "did you mean".
std::string_view nearestTopListName(std::string_view name);

// The value of `list` for a user with the totals `counters`.
inline TopValue topValueOf(const TopListDef& list, const UserCounters& counters) {
  TopValue value{.above = counters[list.counted]};
  if (list.below) value.below = counters[*list.below] > 1 ? counters[*list.below] : 1;
  return value;
}

// Whether a user ranks at all: never record 0 (the new-user template or the
// sysop's placeholder), nor a deleted or locked-out user.
bool rankedUser(std::int64_t index, const UserView& user);

// Which totals a list counts: all the user's, or those since the month's
// first run.
enum class TopPeriod : std::uint8_t { allTime, month };

// One ranked user: the record index, the value, and what a list shows of
// the user (the handle as stored, the location), taken from the record
// when it is ranked so that the file is read once.
struct TopEntry {
  std::int64_t index = 0;
  TopValue value = {};
  std::string userName = {};
  std::string location = {};
};

// The best `length` users of a list, kept as the users are offered once
// each, in record order: memory for `length` entries whatever the number
// of users. A value of 0 or less is left out; of two equal values the
// earlier record ranks first.
class TopRanking {
 public:
  TopRanking(const TopListDef& list, std::size_t length);

  const TopListDef& list() const { return *list_; }
  std::size_t length() const { return length_; }

  // Ranks the user `user` of record `index` with the totals `counters`.
  void offer(std::int64_t index, const UserCounters& counters, const UserView& user) {
    const TopValue value = topValueOf(*list_, counters);
    if (admits(value)) keep(index, value, user);
  }

  // The kept entries, best first.
  std::vector<TopEntry> ranked() const;

  // Ranks the entries `later` kept of users offered to it alone, every one
  // of a later record than any offered here so far, and empties it: the
  // same entries as offering those users here would keep, since a user
  // that is not among the best of `later` cannot be among the best here.
  void absorb(TopRanking& later);

  // Forgets every entry kept.
  void clear() { best_.clear(); }

 private:
  // Whether a user of `value`, offered after those kept, ranks among them:
  // most do not, so this is all most offers cost. One who only equals the
  // worst kept comes later in the file and stays out.
  bool admits(const TopValue& value) const {
    return length_ > 0 && value.above > 0 && (best_.size() < length_ || rankedBefore(value, best_.front().value));
  }
  void keep(std::int64_t index, const TopValue& value, const UserView& user);
  void keep(TopEntry entry);

  const TopListDef* list_;
  std::size_t length_;
  // A heap whose front is the worst kept entry.
  std::vector<TopEntry> best_;
};

// A month's count of one total: what it rose by since `then`; 0 where it
// went down (a sysop's edit).
UserCounters countersSince(const UserCounters& now, const UserCounters& then);

}  // namespace webtally
