/*
 * Defines the top lists and ranks users for them. A user's totals become an array of counters,
 * each list names one or two of them by index, and a ranking keeps its best entries in a bounded
 * heap whose worst value is the bar for the next offer. Rankings filled from consecutive stretches
 * of the user file can be merged with absorb, earlier stretch first, and ranked then gives the
 * sorted result. The bar is only right if users are offered in record order, since it turns away
 * equal values.
 */
#include "bbsdata/top_lists.h"

#include <algorithm>
#include <utility>

#include "base/text_utils.h"

namespace webtally {
namespace {

// Indexes into UserCounters, in the order of kCountedFields.
enum Counted : std::size_t {
  // These values are array positions: a total inserted or moved here needs the same change in
  // kCountedFields, or lists would rank by the wrong total.
  calls,
  posts,
  email,
  feedback,
  uploads,
  downloads,
  uploadKb,
  downloadKb,
  minutes,
  filePoints,
};

// A list is a quotient when below is set, whatever its number: "postspercall" divides by calls,
// which is index 0, so test has_value and not the index.
constexpr TopListDef kLists[] = {
    {.name = "calls", .title = "Top callers", .unit = "calls", .counted = calls},
    {.name = "posts", .title = "Top posters", .unit = "posts", .counted = posts},
    {.name = "email", .title = "Most e-mail sent", .unit = "e-mails", .counted = email},
    {.name = "feedback", .title = "Most feedback", .unit = "feedback", .counted = feedback},
    {.name = "uploads", .title = "Top uploaders", .unit = "files", .counted = uploads},
    {.name = "downloads", .title = "Top downloaders", .unit = "files", .counted = downloads},
    {.name = "uploadkb", .title = "Top uploaders by KB", .unit = "KB", .counted = uploadKb},
    {.name = "downloadkb", .title = "Top downloaders by KB", .unit = "KB", .counted = downloadKb},
    {.name = "minutes", .title = "Most time on line", .unit = "minutes", .counted = minutes},
    {.name = "filepoints", .title = "Most file points", .unit = "points", .counted = filePoints},
    {.name = "ratio", .title = "Best upload/download ratio", .unit = "to 1", .counted = uploadKb, .below = downloadKb},
    {.name = "postspercall", .title = "Most posts per call", .unit = "per call", .counted = posts, .below = calls},
};

// Whether entry `a` goes before entry `b`: the larger value, of equal
// values the earlier record.
bool entryBefore(const TopEntry& a, const TopEntry& b) {
  // Asking both ways finds equal quotients without dividing: 2/3 and 4/6 give 12 against 12,
  // neither ranks before the other, and the record index decides.
  if (rankedBefore(a.value, b.value)) return true;
  if (rankedBefore(b.value, a.value)) return false;
  return a.index < b.index;
}

}  // namespace

UserCounters countersOf(const UserView& user) {
  UserCounters counters{};
  for (std::size_t i = 0; i < kCountedFields.size(); ++i) counters[i] = user.number(kCountedFields[i]);
  return counters;
}

std::string topValueText(const TopValue& value, bool quotient) {
  std::string text;
  if (!quotient) {
    appendInt(text, value.above);
    return text;
  }
  // Needs below to be at least 1, as topValueOf and offer make it. 5 over 2 gives 250 hundredths,
  // shown as "2.50"; 2 over 3 gives 66, shown as "0.66".
  const std::int64_t hundredths = value.above * 100 / value.below;
  appendInt(text, hundredths / 100);
  text += '.';
  // The remainder picks two characters from the table, so it must not be negative; kept entries
  // have values above 0.
  text.append(kDigitPairs + 2 * (hundredths % 100), 2);
  return text;
}

std::span<const TopListDef> topLists() { return kLists; }

const TopListDef* topListNamed(std::string_view name) {
  const std::string wanted = upperCase(std::string(name));
  for (const TopListDef& list : kLists) {
    if (upperCase(std::string(list.name)) == wanted) return &list;
  }
  return nullptr;
}

std::string_view nearestTopListName(std::string_view name) {
  const std::string typed = upperCase(std::string(name));
  std::string_view nearest = kLists[0].name;
  std::size_t best = typingDistance(typed, upperCase(std::string(nearest)));
  for (const TopListDef& list : kLists) {
    const std::size_t distance = typingDistance(typed, upperCase(std::string(list.name)));
    // Strictly less, so of equally near names the first in the table wins; some name is returned
    // however far off the typed one is.
    if (distance < best) {
      best = distance;
      nearest = list.name;
    }
  }
  return nearest;
}

bool rankedUser(std::int64_t index, const UserView& user) {
  return index > 0 && !user.flag(UserField::deleted) && !user.flag(UserField::lockedOut);
}

void CountersReader::lookUp(const UserLayout& layout) {
  // The layout is remembered by address and compared by address on the next read, so it must stay
  // alive and unchanged while the reader is in use.
  layout_ = &layout;
  direct_ = true;
  for (std::size_t i = 0; i < kCountedFields.size(); ++i) {
    const FieldLayout& field = layout[kCountedFields[i]];
    Place& place = places_[i];
    switch (field.kind) {
      case ValueKind::u8:
      case ValueKind::flag:
        place = {.offset = field.offset, .mask = 0xffu};
        break;
      case ValueKind::u16:
        place = {.offset = field.offset, .mask = 0xffffu};
        break;
      case ValueKind::s32:
        place = {.offset = field.offset, .mask = 0xffffffffu};
        break;
      case ValueKind::absent:
        place = {.offset = 0, .mask = 0};
        break;
      case ValueKind::s16:
      case ValueKind::text:
        // The place keeps whatever an earlier layout left in it, which does no harm because
        // direct_ is now false and places_ goes unread.
        direct_ = false;
        break;
    }
    // Four bytes are read even for a one-byte field. In a 512-byte record a field at 508 just
    // fits, while a 16-bit one at 510 would be read up to 514, so countersOf takes over.
    if (place.offset + 4 > layout.size) direct_ = false;
  }
}

// For a plain count below_ is only a filler 0, and offer reads it only when quotient_ is set.
TopRanking::TopRanking(const TopListDef& list, std::size_t length)
    : list_(&list),
      length_(length),
      counted_(list.counted),
      quotient_(list.below.has_value()),
      below_(list.below.value_or(0)) {
  best_.reserve(length);
}

// The heap's order is "ranks before", so its front is the worst entry kept.
void TopRanking::keep(std::int64_t index, const TopValue& value, const UserView& user) {
  // The texts are copied into strings of the entry's own, so it does not depend on the record's
  // bytes after the offer.
  keep(TopEntry{.index = index,
                .value = value,
                .userName = std::string(user.text(UserField::userName)),
                .location = std::string(user.text(UserField::location))});
}

void TopRanking::keep(TopEntry entry) {
  // Callers check admits first, which refuses everything at length 0; without that, pop_heap would
  // run here on an empty heap.
  if (best_.size() == length_) {
    // pop_heap moves the worst entry to the back, where pop_back can drop it.
    std::pop_heap(best_.begin(), best_.end(), entryBefore);
    best_.pop_back();
  }
  best_.push_back(std::move(entry));
  std::push_heap(best_.begin(), best_.end(), entryBefore);
  // The bar rises only when the list is full. With length 2, values 4 and 9 set it to 4, so
  // another 4 is refused and a 5 replaces the 4.
  if (best_.size() == length_) toBeat_ = best_.front().value;
}

// Offered in record order, as the users themselves would be: of two equal
// values the earlier stays, and one equal to the worst kept stays out.
void TopRanking::absorb(TopRanking& later) {
  // Heap order is not record order: unsorted, the later of two equal entries could take the last
  // place and the earlier one be refused.
  std::sort(later.best_.begin(), later.best_.end(),
            [](const TopEntry& a, const TopEntry& b) { return a.index < b.index; });
  for (TopEntry& entry : later.best_) {
    if (admits(entry.value)) keep(std::move(entry));
  }
  // The entries may have been moved from, and the old bar would refuse users in the next round, so
  // both are reset.
  later.clear();
}

std::vector<TopEntry> TopRanking::ranked() const {
  // Sorting a copy leaves the heap intact, so more users can be offered afterwards.
  std::vector<TopEntry> sorted = best_;
  std::sort(sorted.begin(), sorted.end(), entryBefore);
  return sorted;
}

UserCounters countersSince(const UserCounters& now, const UserCounters& then) {
  UserCounters since{};
  // The totals are signed, so a drop from 7 to 3 gives -4, which max raises to 0.
  for (std::size_t i = 0; i < now.size(); ++i) since[i] = std::max<std::int64_t>(now[i] - then[i], 0);
  return since;
}

}  // namespace webtally
