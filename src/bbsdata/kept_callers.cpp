#include "bbsdata/kept_callers.h"

#include <algorithm>
#include <optional>

namespace webtally {
namespace {

using F = LastCallerField;

// The calls of a block of whole records, in order.
std::vector<RecordBytes> recordsOf(std::span<const std::uint8_t> bytes, std::size_t size) {
  std::vector<RecordBytes> records;
  for (std::size_t at = 0; at + size <= bytes.size(); at += size) records.push_back(bytes.subspan(at, size));
  return records;
}

bool sameCall(const LastCallerView& a, const LastCallerView& b) {
  return a.number(F::nodeNumber) == b.number(F::nodeNumber) && a.number(F::userNumber) == b.number(F::userNumber) &&
         a.number(F::logonTime) == b.number(F::logonTime);
}

// Whether `today` is an earlier state of the call than `kept`: the BBS
// only ever fills in the logoff time and counts up, so a kept call that
// is further along stays.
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

bool keptCallersMakeSense(std::span<const std::uint8_t> bytes, const LastCallerLayout& layout) {
  if (layout.size == 0 || bytes.size() % layout.size != 0) return false;
  for (RecordBytes record : recordsOf(bytes, layout.size)) {
    if (!textFits(record, layout[F::userName]) || !textFits(record, layout[F::location])) return false;
  }
  return true;
}

std::vector<std::uint8_t> mergeCallers(std::span<const std::uint8_t> kept, std::span<const std::uint8_t> today,
                                       const LastCallerLayout& layout, std::size_t limit) {
  std::vector<RecordBytes> merged = recordsOf(kept, layout.size);
  const std::vector<RecordBytes> todays = recordsOf(today, layout.size);
  // Whether each place of `merged` holds a kept call already matched.
  std::vector<bool> matched(merged.size(), false);
  const auto matchOf = [&](RecordBytes call) -> std::optional<std::size_t> {
    const LastCallerView view(call, layout);
    for (std::size_t i = 0; i < merged.size(); ++i) {
      if (!matched[i] && sameCall(LastCallerView(merged[i], layout), view)) return i;
    }
    return std::nullopt;
  };

  // Where a call not kept yet goes: before the first kept call of today,
  // and from then on after the last call of today placed.
  std::size_t insertAt = merged.size();
  for (RecordBytes call : todays) {
    if (const std::optional<std::size_t> at = matchOf(call)) {
      insertAt = *at;
      break;
    }
  }
  for (RecordBytes call : todays) {
    if (const std::optional<std::size_t> at = matchOf(call)) {
      matched[*at] = true;
      if (!olderState(LastCallerView(call, layout), LastCallerView(merged[*at], layout))) merged[*at] = call;
      insertAt = *at + 1;
      continue;
    }
    merged.insert(merged.begin() + static_cast<std::ptrdiff_t>(insertAt), call);
    matched.insert(matched.begin() + static_cast<std::ptrdiff_t>(insertAt), true);
    ++insertAt;
  }

  const std::size_t first = merged.size() > limit ? merged.size() - limit : 0;
  std::vector<std::uint8_t> bytes;
  bytes.reserve((merged.size() - first) * layout.size);
  for (std::size_t i = first; i < merged.size(); ++i) bytes.insert(bytes.end(), merged[i].begin(), merged[i].end());
  return bytes;
}

}  // namespace webtally
