#pragma once

#include <algorithm>
#include <cstdint>
#include <unordered_set>
#include <utility>
#include <vector>

#include "bbsdata/bbs_layouts.h"
#include "bbsdata/record_stream.h"
#include "bbsdata/settings_record.h"
#include "pages/page_kind.h"

namespace webtally {

// Where a page's records come from: its data file, listed by the kind's
// Listing, or a linked file, listed from record 0 along its links.
enum class ListingSource { dataFile, linkedFile };

// The index of the first record of `count` a fileOrder or lastOnes window
// looks at.
inline std::int64_t firstInWindow(const Listing& listing, const SettingsRecord& settings, std::int64_t count) {
  if (listing.window == Listing::Window::fileOrder) return listing.from;
  const std::int64_t first = count - settings.number(listing.length);
  return first < 0 ? std::int64_t{0} : first;
}

// The records of a linked file, from record 0 along the links. A linked
// list ends where a link ends it, leaves the file or comes back to a record
// already visited: a damaged list ends there instead of going round for
// ever.
template <typename Visit>
void forEachLinked(const PageKind& kind, const BbsLayouts& layouts, RecordStream& records, Visit&& visit) {
  const std::int64_t count = records.recordCount();
  // The records visited, not a mark for every record of the file: a short
  // list in a large (or sparse) file takes memory for its own entries only.
  std::unordered_set<std::int64_t> seen;
  for (std::int64_t index = 0; index >= 0 && index < count;) {
    if (!seen.insert(index).second) break;
    const RecordBytes record = records.record(index);
    if (record.empty()) break;
    const std::int64_t next = kind.linked.next(layouts, record);
    if (kind.listed(layouts, record)) visit(index, record);
    index = next;
  }
}

// The N records of the largest value (see Listing::Window::firstByValue),
// kept as (value, index) while the file is read once; the records are read
// again in the order they are listed.
template <typename Visit>
void forEachFirstByValue(const PageKind& kind, const SettingsRecord& settings, const BbsLayouts& layouts,
                         RecordStream& records, Visit&& visit) {
  const std::int64_t count = records.recordCount();
  const auto wanted = static_cast<std::size_t>(std::max<std::int64_t>(settings.number(kind.listing.length), 0));
  const auto before = [](const std::pair<std::int64_t, std::int64_t>& a,
                         const std::pair<std::int64_t, std::int64_t>& b) {
    return a.first != b.first ? a.first > b.first : a.second < b.second;
  };
  std::vector<std::pair<std::int64_t, std::int64_t>> best;
  for (std::int64_t index = 0; index < count && wanted > 0; ++index) {
    const RecordBytes record = records.record(index);
    if (record.empty()) break;
    if (!kind.listed(layouts, record)) continue;
    const std::pair<std::int64_t, std::int64_t> entry{kind.listing.value(layouts, record), index};
    if (best.size() == wanted && !before(entry, best.front())) continue;
    if (best.size() == wanted) {
      std::pop_heap(best.begin(), best.end(), before);
      best.back() = entry;
    } else {
      best.push_back(entry);
    }
    std::push_heap(best.begin(), best.end(), before);
  }
  std::sort(best.begin(), best.end(), before);
  for (const auto& [value, index] : best) {
    const RecordBytes record = records.record(index);
    if (record.empty()) break;
    visit(index, record);
  }
}

// Calls visit(index, record) for every record a page of `kind` lists, in
// the order it lists them: by the kind's Listing, or from a linked file
// along its links.
template <typename Visit>
void forEachListed(const PageKind& kind, const SettingsRecord& settings, const BbsLayouts& layouts,
                   RecordStream& records, ListingSource source, Visit&& visit) {
  if (source == ListingSource::linkedFile) {
    forEachLinked(kind, layouts, records, visit);
  } else if (kind.listing.window == Listing::Window::firstByValue) {
    forEachFirstByValue(kind, settings, layouts, records, visit);
  } else {
    const std::int64_t count = records.recordCount();
    for (std::int64_t index = firstInWindow(kind.listing, settings, count); index < count; ++index) {
      const RecordBytes record = records.record(index);
      // The file shrank while it was read: what is gone is not listed.
      if (record.empty()) break;
      if (kind.listed(layouts, record)) visit(index, record);
    }
  }
}

}  // namespace webtally
