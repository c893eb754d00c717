#include "bbsdata/kept_callers.h"

#include <algorithm>
#include <deque>
#include <iterator>
#include <list>
#include <unordered_map>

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

struct CallKeyHash {
  std::size_t operator()(const CallKey& key) const {
    const auto mix = [](std::uint64_t h, std::int32_t v) {
      return (h ^ static_cast<std::uint32_t>(v)) * 0x100000001b3ULL;
    };
    return static_cast<std::size_t>(mix(mix(mix(0xcbf29ce484222325ULL, key.node), key.user), key.logon));
  }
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

// One place of the merged list.
struct Place {
  RecordBytes record;
  // A kept call no call of today has matched.
  bool unmatchedKept;
};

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
                                       const BbsLayouts& layouts, std::size_t limit, TodayIs todayIs) {
  const LastCallerLayout& layout = layouts.lastCallers;
  const std::size_t size = layout.size;
  if (size == 0) return {};
  // A list, so that a call goes in anywhere at once, and the kept calls not
  // matched yet by their key, each key's oldest first: one look per call.
  std::list<Place> merged;
  std::unordered_map<CallKey, std::deque<std::list<Place>::iterator>, CallKeyHash> unmatched;
  for (std::size_t at = 0; at + size <= kept.size(); at += size) {
    const RecordBytes record = kept.subspan(at, size);
    merged.push_back({record, true});
    unmatched[keyOf(LastCallerView(record, layout))].push_back(std::prev(merged.end()));
  }
  const auto matchOf = [&](const LastCallerView& call) -> std::deque<std::list<Place>::iterator>* {
    const auto found = unmatched.find(keyOf(call));
    return found == unmatched.end() || found->second.empty() ? nullptr : &found->second;
  };

  // Where a call not kept yet goes: before the first kept call of today,
  // and from then on after the last call of today placed.
  auto insertAt = merged.end();
  for (std::size_t at = 0; at + size <= today.size(); at += size) {
    if (const auto* places = matchOf(LastCallerView(today.subspan(at, size), layout))) {
      insertAt = places->front();
      break;
    }
  }
  for (std::size_t at = 0; at + size <= today.size(); at += size) {
    const RecordBytes record = today.subspan(at, size);
    const LastCallerView call(record, layout);
    if (auto* places = matchOf(call)) {
      const auto place = places->front();
      places->pop_front();
      place->unmatchedKept = false;
      if (!olderState(call, LastCallerView(place->record, layout))) place->record = record;
      insertAt = std::next(place);
      continue;
    }
    merged.insert(insertAt, Place{record, false});
  }

  // A call kept while the caller was on that LASTON.DAT no longer holds
  // ended at a time nobody saw.
  const bool endUnseen = todayIs == TodayIs::theBoard && layouts.zeroLogoffIsOnline;
  const FieldLayout& logoff = layout[F::logoffTime];
  const std::size_t first = merged.size() > limit ? merged.size() - limit : 0;
  std::vector<std::uint8_t> bytes;
  bytes.reserve((merged.size() - first) * size);
  std::size_t index = 0;
  for (const Place& place : merged) {
    if (index++ < first) continue;
    const std::size_t start = bytes.size();
    bytes.insert(bytes.end(), place.record.begin(), place.record.end());
    if (endUnseen && place.unmatchedKept && LastCallerView(place.record, layout).number(F::logoffTime) == 0) {
      writeS32(std::span(bytes).subspan(start, size), logoff.offset, kUnknownLogoff);
    }
  }
  return bytes;
}

}  // namespace webtally
