#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pages/page_input.h"
#include "pages/page_kind.h"
#include "pages/stat_generators.h"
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

// Whether the page of `kind` lists the kept callers merged with its data
// file: the last callers of a board that empties LASTON.DAT every night.
bool listsKeptCallers(const PageInput& input, const PageKind& kind);

// What becomes of the kept callers when a page's records are opened.
enum class KeptCallersUse {
  // Merged, written back and a damaged file set aside: a run that builds
  // the page.
  save,
  // Merged in memory only: a look that changes nothing on disk.
  look,
};

// Opens the records a page of `kind` lists, from `data` as findPageData
// found it (fitting data.layouts to the file, see fitPageData): the data
// file as it stands; no records when it is missing; for listsKeptCallers,
// the kept calls with the data file's merged in (see mergeCallers), which
// under KeptCallersUse::save are written back as pages are written. A kept
// file that cannot be written or read leaves a problem, and its set-aside
// a warning, on input.problemConsole(); neither stops the page.
std::unique_ptr<InputFile> openPageRecords(const PageInput& input, const PageKind& kind, PageData& data,
                                           KeptCallersUse use);

}  // namespace webtally
