#pragma once

#include <cstdint>
#include <unordered_set>

#include "bbsdata/bbs_layouts.h"
#include "bbsdata/record_stream.h"
#include "bbsdata/settings_record.h"
#include "pages/page_kind.h"

namespace webtally {

// How a page's records are walked: in file order from the kind's first, or
// from record 0 along the links of a linked file.
enum class Listing { inOrder, linked };

// Calls visit(index, record) for every record a page of `kind` lists, in
// the order it lists them. A linked list ends where a link ends it, leaves
// the file or comes back to a record already visited: a damaged list ends
// there instead of going round for ever.
template <typename Visit>
void forEachListed(const PageKind& kind, const SettingsRecord& settings, const BbsLayouts& layouts,
                   RecordStream& records, Listing listing, Visit&& visit) {
  const std::int64_t count = records.recordCount();
  if (listing == Listing::inOrder) {
    for (std::int64_t index = kind.firstListed(settings, count); index < count; ++index) {
      const RecordBytes record = records.record(index);
      // The file shrank while it was read: what is gone is not listed.
      if (record.empty()) break;
      if (kind.listed(layouts, record)) visit(index, record);
    }
    return;
  }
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

}  // namespace webtally
