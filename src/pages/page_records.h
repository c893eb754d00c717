#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pages/page_input.h"
#include "pages/page_kind.h"
#include "pages/page_plan.h"
#include "platform/file_system.h"

namespace webtally {

// Opens the records a page lists: the merged kept calls of mergeKeptCallers
// where `step` names them; otherwise `data`'s file as it stands (fitting
// data.layouts to it, where the kind tells record layouts apart by size),
// and no records when it is missing.
std::unique_ptr<InputFile> openPageRecords(const PageInput& input, const PageKind& kind, PageData& data, KeptStep step);

// What forEachPageRecord hands on: a record's index in its file, its
// bytes, and the layouts it is read with.
using PageRecordVisit = std::function<void(std::int64_t index, RecordBytes record, const BbsLayouts& layouts)>;

// Calls `visit` for every record the page of `kind` lists, in its order,
// read from the file that page reads (the kept calls saved as its build
// saves them, unless `saveKept` is false: then they are only looked at).
// False, with nothing visited, where the board has no such file.
//
// `whole`, where given, is first offered the records of a data file listed
// in file order, from the first the kind's window looks at (first, the
// stream and the layouts): where it takes them (returns true), nothing is
// visited.
using PageRecordsWhole =
    std::function<bool(const RecordStream& records, std::int64_t first, const BbsLayouts& layouts)>;
bool forEachPageRecord(const PageInput& input, const PageKind& kind, const PageRecordVisit& visit,
                       const PageRecordsWhole& whole = {}, bool saveKept = true);

// How many of the nodes the node page lists have a caller on them; 0 where
// the board has no node file.
std::size_t countNodesInUse(const PageInput& input);

// The newest moment the pages show of the board's activity: the latest
// logon or logoff of the listed last callers, or logon of a caller on a
// listed node. Nothing where none is stored. Made from the data alone, so
// it changes only when the board does.
std::optional<std::int32_t> newestMoment(const PageInput& input);

}  // namespace webtally
