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

// What the kept callers' file (kKeptCallersFileName) holds.
struct KeptCallers {
  // The kept calls, whole records oldest first; empty when there is no
  // file or it is damaged.
  std::vector<std::uint8_t> records;
  bool present = false;
  // Why the file cannot be used (its size, a record that makes no sense,
  // a failed read); empty when it can. A run sets such a file aside.
  std::string damage;
};

// Reads the kept callers' file beside webtally.cfg. Never throws for the
// file's sake: a file that cannot be read is damaged.
KeptCallers readKeptCallers(FileSystem& fs, const LastCallerLayout& layout);

// The named step of a page's plan: the kept calls read, with the data
// file's (`data`, as findPageData found it; none when it is missing) merged
// in (see mergeCallers), and under KeptStep::mergeAndSave written back (a
// damaged kept file set aside first). A kept file that cannot be written or
// read leaves a problem, and its set-aside a warning, on
// input.problemConsole(); neither stops the page.
std::vector<std::uint8_t> mergeKeptCallers(const PageInput& input, const PageData& data, KeptStep step);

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
bool forEachPageRecord(const PageInput& input, const PageKind& kind, const PageRecordVisit& visit,
                       bool saveKept = true);

// How many of the nodes the node page lists have a caller on them; 0 where
// the board has no node file.
std::size_t countNodesInUse(const PageInput& input);

// The newest moment the pages show of the board's activity: the latest
// logon or logoff of the listed last callers, or logon of a caller on a
// listed node. Nothing where none is stored. Made from the data alone, so
// it changes only when the board does.
std::optional<std::int32_t> newestMoment(const PageInput& input);

}  // namespace webtally
