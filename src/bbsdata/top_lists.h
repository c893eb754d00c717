#pragma once

#include <algorithm>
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

// Reads users' totals as countersOf does, for a pass that reads them from
// every user: the fields' places are looked up once for each layout, not
// field by field for each user, and a whole record's totals are read
// straight from its bytes. Keeps what it looked up: one reader for each
// thread.
class CountersReader {
 public:
  UserCounters operator()(const UserView& user) {
    if (&user.layout() != layout_) lookUp(user.layout());
    // Made in the caller's place either way, never copied.
    return direct_ && user.bytes().size() >= layout_->size ? readDirect(user.bytes()) : countersOf(user);
  }

 private:
  void lookUp(const UserLayout& layout);

  UserCounters readDirect(RecordBytes bytes) const {
    UserCounters counters;
    for (std::size_t i = 0; i < counters.size(); ++i) {
      const std::uint8_t* at = bytes.data() + places_[i].offset;
      const std::uint32_t word = static_cast<std::uint32_t>(at[0]) | (static_cast<std::uint32_t>(at[1]) << 8) |
                                 (static_cast<std::uint32_t>(at[2]) << 16) | (static_cast<std::uint32_t>(at[3]) << 24);
      counters[i] = static_cast<std::int32_t>(word & places_[i].mask);
    }
    return counters;
  }

  // A total is the 32-bit word at `offset` masked: all of it for a 32-bit
  // field, its low 16 bits for a 16-bit count (so 0..65535), its low byte
  // for a byte, none of it for a field the version lacks.
  struct Place {
    std::size_t offset = 0;
    std::uint32_t mask = 0;
  };
  const UserLayout* layout_ = nullptr;
  std::array<Place, kCountedFields.size()> places_{};
  // Whether every total can be read so (no signed 16-bit field, each
  // field's four bytes inside the record); otherwise countersOf reads them.
  bool direct_ = false;
};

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
//
// A cache line or more of its own: a block's lists are read for every user
// offered, and those of another thread's block may be made next to them.
class alignas(64) TopRanking {
 public:
  TopRanking(const TopListDef& list, std::size_t length);

  const TopListDef& list() const { return *list_; }
  std::size_t length() const { return length_; }

  // Ranks the user `user` of record `index` with the totals `counters`.
  // Every user is offered to every list: what the list counts is kept
  // here, beside the value to beat, so that most offers cost a compare.
  void offer(std::int64_t index, const UserCounters& counters, const UserView& user) {
    TopValue value{.above = counters[counted_]};
    if (quotient_) value.below = std::max<std::int64_t>(counters[below_], 1);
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
  void clear() {
    best_.clear();
    toBeat_ = {};
  }

 private:
  // Whether a user of `value`, offered after those kept, ranks among them:
  // most do not, so this is all most offers cost. One who only equals the
  // worst kept comes later in the file and stays out.
  bool admits(const TopValue& value) const { return rankedBefore(value, toBeat_) && length_ > 0; }
  void keep(std::int64_t index, const TopValue& value, const UserView& user);
  void keep(TopEntry entry);

  const TopListDef* list_;
  std::size_t length_;
  // The list's counts (list_->counted and below), as plain members.
  std::size_t counted_;
  bool quotient_;
  std::size_t below_;
  // The value a user must rank before to be kept: the worst kept once the
  // list is full, till then 0 (a value of 0 or less is left out).
  TopValue toBeat_ = {};
  // A heap whose front is the worst kept entry.
  std::vector<TopEntry> best_;
};

// A month's count of one total: what it rose by since `then`; 0 where it
// went down (a sysop's edit).
UserCounters countersSince(const UserCounters& now, const UserCounters& then);

}  // namespace webtally
