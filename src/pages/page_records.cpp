/*
 * Walks the records a page lists, and derives a node count and a latest time from that walk. The
 * plan's functions pick the file, its layouts and the kept step; the opened bytes then go through
 * a record stream to the caller's callback. One PageData is shared along the way, and opening may
 * change its layouts, so the file must be opened before a record size is taken.
 */
#include "pages/page_records.h"

#include "bbsdata/record_stream.h"
#include "pages/kept_callers_step.h"

namespace webtally {

std::unique_ptr<InputFile> openPageRecords(const PageInput& input, const PageKind& kind, PageData& data,
                                           KeptStep step) {
  // Tested before the missing file, so kept calls are still listed when the board has no data
  // file.
  if (step != KeptStep::none) return std::make_unique<BytesInputFile>(mergeKeptCallers(input, data, step));
  if (data.fileName.empty()) return std::make_unique<BytesInputFile>();
  auto file = input.fs.openRead(data.fileName);
  // A linked file is not fitted: findPageData already had its layouts adopted.
  if (data.source == ListingSource::dataFile && kind.fitToFile != nullptr) kind.fitToFile(data.layouts, file->size());
  return file;
}

bool forEachPageRecord(const PageInput& input, const PageKind& kind, const PageRecordVisit& visit,
                       const PageRecordsWhole& whole, bool saveKept) {
  PageData data = findPageData(input, kind);
  KeptStep step = keptStepOf(input, kind);
  // Drops only the saving; the merged calls are still visited.
  if (!saveKept && step == KeptStep::mergeAndSave) step = KeptStep::merge;
  if (data.fileName.empty() && step == KeptStep::none) return false;
  const std::unique_ptr<InputFile> file = openPageRecords(input, kind, data, step);
  RecordStream records(*file, kind.recordSize(data.layouts), data.fileName);
  // When `whole` returns false, the records are visited one by one below.
  if (whole && data.source == ListingSource::dataFile && kind.listing.window != Listing::Window::firstByValue &&
      whole(records, firstInWindow(kind.listing, input.settings, records.recordCount()), data.layouts)) {
    return true;
  }
  forEachListed(kind, input.settings, data.layouts, records, data.source,
                [&](std::int64_t index, RecordBytes record) { visit(index, record, data.layouts); });
  return true;
}

std::size_t countNodesInUse(const PageInput& input) {
  std::size_t inUse = 0;
  forEachPageRecord(input, kNodesPage, [&](std::int64_t, RecordBytes record, const BbsLayouts& layouts) {
    if (NodeView(record, layouts.nodes).number(NodeField::nodeUser) != 0) ++inUse;
  });
  return inUse;
}

std::optional<std::int32_t> newestMoment(const PageInput& input) {
  std::int32_t newest = 0;
  // Starting from 0, zero and negative times never count: 0, 500, 300 leaves 500.
  const auto consider = [&](std::int64_t t) {
    if (t > newest) newest = static_cast<std::int32_t>(t);
  };
  // Looked at only: the pages and the feed merge the kept callers.
  forEachPageRecord(
      input, kLastCallersPage,
      [&](std::int64_t, RecordBytes record, const BbsLayouts& layouts) {
        const LastCallerView call(record, layouts.lastCallers);
        consider(call.number(LastCallerField::logonTime));
        consider(call.number(LastCallerField::logoffTime));
      },
      {}, false);
  forEachPageRecord(
      input, kNodesPage,
      [&](std::int64_t, RecordBytes record, const BbsLayouts& layouts) {
        const NodeView node(record, layouts.nodes);
        // A logon time on a node without a user is ignored.
        if (node.number(NodeField::nodeUser) != 0) consider(node.number(NodeField::logonTime));
      },
      {}, false);
  if (newest == 0) return std::nullopt;
  return newest;
}

}  // namespace webtally
