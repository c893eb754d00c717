#include "bbsdata/kept_callers.h"

#include <algorithm>
#include <tuple>

#include "bbsdata/byte_fields.h"

namespace webtally {
namespace {

using F = LastCallerField;

// What makes two records the same call.
struct CallKey {
  std::int32_t node;
  std::int32_t user;
  std::int32_t logon;
  friend bool operator==(const CallKey&, const CallKey&) = default;
};

CallKey keyOf(const LastCallerView& call) {
  return {call.number(F::nodeNumber), call.number(F::userNumber), call.number(F::logonTime)};
}

// Whether `today` is an earlier state of the call than `kept`: the BBS
// only ever fills in the logoff time and counts up, so a kept call that
// is further along stays. An unknown logoff is behind every logoff seen.
bool olderState(const LastCallerView& today, const LastCallerView& kept) {
  return today.number(F::logoffTime) < kept.number(F::logoffTime) ||
         today.number(F::callNumber) < kept.number(F::callNumber);
}

bool textFits(RecordBytes record, const FieldLayout& field) {
  return field.kind != ValueKind::text || record[field.offset] <= field.capacity;
}

}  // namespace

std::size_t keptCallersLimit(std::int16_t listLength) {
  return std::max<std::size_t>(kKeptCallersAtLeast, listLength > 0 ? static_cast<std::size_t>(listLength) : 0);
}

bool callMakesSense(RecordBytes record, const LastCallerLayout& layout) {
  return record.size() == layout.size && textFits(record, layout[F::userName]) &&
         textFits(record, layout[F::location]) && LastCallerView(record, layout).number(F::logonTime) != 0;
}

std::size_t cutTextsToFit(std::span<std::uint8_t> bytes, const LastCallerLayout& layout) {
  std::size_t changed = 0;
  for (std::size_t at = 0; layout.size != 0 && at + layout.size <= bytes.size(); at += layout.size) {
    bool cut = false;
    for (const F id : {F::userName, F::location}) {
      const FieldLayout& field = layout[id];
      if (field.kind != ValueKind::text || bytes[at + field.offset] <= field.capacity) continue;
      bytes[at + field.offset] = static_cast<std::uint8_t>(field.capacity);
      cut = true;
    }
    if (cut) ++changed;
  }
  return changed;
}

std::size_t leaveOutNonsense(std::vector<std::uint8_t>& bytes, const LastCallerLayout& layout) {
  if (layout.size == 0) return 0;
  std::size_t kept = 0;
  std::size_t leftOut = 0;
  for (std::size_t at = 0; at + layout.size <= bytes.size(); at += layout.size) {
    if (!callMakesSense(RecordBytes(bytes.data() + at, layout.size), layout)) {
      ++leftOut;
      continue;
    }
    if (kept != at)
      std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(at), layout.size,
                  bytes.begin() + static_cast<std::ptrdiff_t>(kept));
    kept += layout.size;
  }
  bytes.resize(kept);
  return leftOut;
}

std::vector<std::uint8_t> mergeCallers(std::span<const std::uint8_t> kept, std::span<const std::uint8_t> today,
                                       const BbsLayouts& layouts, std::size_t limit, TodayIs todayIs,
                                       const OnNode& onNode) {
  const LastCallerLayout& layout = layouts.lastCallers;
  const std::size_t size = layout.size;
  if (size == 0) return {};
  const auto keptCount = static_cast<std::uint32_t>(kept.size() / size);
  const auto todayCount = static_cast<std::uint32_t>(today.size() / size);
  // Record r is kept call r below keptCount, today's call r - keptCount
  // from there on.
  const auto recordOf = [&](std::uint32_t r) {
    return r < keptCount ? kept.subspan(std::size_t{r} * size, size)
                         : today.subspan(std::size_t{r - keptCount} * size, size);
  };

  // The merged list, linked forward through flat places: a call goes in
  // anywhere at once, and a place costs a few bytes, not an allocation.
  // Place 0 stands before the first call.
  struct Place {
    std::uint32_t next;
    // The record, with kUnmatched set for a kept call no call of today
    // has matched.
    std::uint32_t record;
  };
  constexpr std::uint32_t kUnmatched = std::uint32_t{1} << 31;
  constexpr std::uint32_t kEnd = 0;
  std::vector<Place> places;
  places.reserve(std::size_t{keptCount} + todayCount + 1);
  places.push_back({keptCount > 0 ? 1u : kEnd, 0});
  for (std::uint32_t r = 0; r < keptCount; ++r) places.push_back({r + 1 < keptCount ? r + 2 : kEnd, r | kUnmatched});

  // The kept calls by key, each key's in their order, sorted for lookup; a
  // key's first entry counts how many of its calls are matched already.
  struct Entry {
    CallKey key;
    std::uint32_t place;
    std::uint32_t matched;
  };
  const auto before = [](const CallKey& a, const CallKey& b) {
    return std::tie(a.node, a.user, a.logon) < std::tie(b.node, b.user, b.logon);
  };
  std::vector<Entry> entries;
  entries.reserve(keptCount);
  for (std::uint32_t r = 0; r < keptCount; ++r)
    entries.push_back({keyOf(LastCallerView(recordOf(r), layout)), r + 1, 0});
  std::stable_sort(entries.begin(), entries.end(),
                   [&](const Entry& a, const Entry& b) { return before(a.key, b.key); });
  // The place of the first kept call of `key` not matched yet, or 0; with
  // `take`, it counts as matched from then on.
  const auto matchOf = [&](const CallKey& key, bool take) -> std::uint32_t {
    const auto first = std::lower_bound(entries.begin(), entries.end(), key,
                                        [&](const Entry& e, const CallKey& k) { return before(e.key, k); });
    if (first == entries.end() || !(first->key == key)) return 0;
    const auto at = first + first->matched;
    if (at == entries.end() || !(at->key == key)) return 0;
    if (take) ++first->matched;
    return at->place;
  };

  // Where a call not kept yet goes: before the first kept call of today,
  // and from then on after the last call of today placed. `after` is the
  // place it follows.
  std::uint32_t after = keptCount;  // the last kept call, or place 0
  for (std::uint32_t t = 0; t < todayCount; ++t) {
    if (const std::uint32_t place = matchOf(keyOf(LastCallerView(recordOf(keptCount + t), layout)), false)) {
      after = place - 1;  // the kept calls are still in order
      break;
    }
  }
  for (std::uint32_t t = 0; t < todayCount; ++t) {
    const std::uint32_t record = keptCount + t;
    const LastCallerView call(recordOf(record), layout);
    if (const std::uint32_t place = matchOf(keyOf(call), true)) {
      places[place].record &= ~kUnmatched;
      if (!olderState(call, LastCallerView(recordOf(places[place].record), layout))) places[place].record = record;
      after = place;
      continue;
    }
    places.push_back({places[after].next, record});
    places[after].next = static_cast<std::uint32_t>(places.size() - 1);
    after = places[after].next;
  }

  // What only the matching needed goes before the merged calls are made.
  std::vector<Entry>().swap(entries);

  // A call kept while the caller was on that LASTON.DAT no longer holds
  // ended at a time nobody saw.
  const bool endUnseen = todayIs == TodayIs::theBoard && layouts.zeroLogoffIsOnline;
  const FieldLayout& logoff = layout[F::logoffTime];
  const std::size_t count = places.size() - 1;
  const std::size_t first = count > limit ? count - limit : 0;
  std::vector<std::uint8_t> bytes;
  bytes.reserve((count - first) * size);
  std::size_t index = 0;
  for (std::uint32_t place = places[0].next; place != kEnd; place = places[place].next) {
    if (index++ < first) continue;
    const RecordBytes record = recordOf(places[place].record & ~kUnmatched);
    const std::size_t start = bytes.size();
    bytes.insert(bytes.end(), record.begin(), record.end());
    const LastCallerView call(record, layout);
    if (endUnseen && (places[place].record & kUnmatched) != 0 && call.number(F::logoffTime) == 0 &&
        !(onNode && onNode(call.number(F::nodeNumber), call.number(F::userNumber)))) {
      writeS32(std::span(bytes).subspan(start, size), logoff.offset, kUnknownLogoff);
    }
  }
  return bytes;
}

}  // namespace webtally
