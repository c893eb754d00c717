#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/console_text.h"
#include "base/problem.h"
#include "base/process_exit.h"
#include "pages/page_input.h"
#include "pages/page_kind.h"
#include "pages/page_plan.h"
#include "platform/environment.h"
#include "platform/file_system.h"

namespace webtally {

// How long a run waits for another run to finish with the kept callers.
inline constexpr std::chrono::seconds kKeptCallersLockWait{10};

// The kept callers' files for the settings file `settingsHostPath` (as
// FileSystem::hostPath tells it) in `stateDirectory`: one file per
// settings file, "callers-" and 16 hex digits of the settings file's path,
// so that two boards of one user keep apart. No state directory gives no
// kept file.
KeptCallersFiles keptCallersFilesOf(const std::optional<std::string>& stateDirectory,
                                    const std::string& settingsHostPath);

// The same for this run: the user's state directory (userStateDirectory)
// and the settings file webtally.cfg of the current directory.
KeptCallersFiles keptCallersFiles(FileSystem& fs, const Environment& env);

// What a kept callers' file holds: at most the last `limit` whole records
// that make sense as calls.
struct KeptCallers {
  // The kept calls, whole records oldest first.
  std::vector<std::uint8_t> records;
  bool present = false;
  // What of the file could not be read as calls (stray bytes, records that
  // make no sense, a link in its place); empty when all could. A run sets
  // such a file aside and keeps the rest.
  std::string damage;
  // Why the file could not be read at all; empty when it could. A run then
  // leaves it as it is.
  std::string readFailure;
};

// Reads the tail of the kept callers' file `name` (never through a link).
// Never throws for the file's sake.
KeptCallers readKeptCallers(FileSystem& fs, const std::string& name, const LastCallerLayout& layout, std::size_t limit);

// Why the kept callers' file of `input` cannot be written where it is
// (no state directory, or one inside the output directory, which is
// published); nothing when it can.
std::optional<Problem> keptCallersPlaceProblem(const PageInput& input);

// The problem of a kept file that could not be written, from the failure
// report: its text names the file, its hint says what the page lists and
// what to do.
Problem keptCallersWriteProblem(const PageInput& input, const ProcessExit& failure);

// The hint for a kept file of the former place (beside webtally.cfg) that
// cannot be removed once its calls are taken in.
ConsoleText formerKeptCallersHint(const PageInput& input);

// The named step of a page's plan: the kept calls read, with the last of
// the data file's (`data`, as findPageData found it; none when it is
// missing) merged in (see mergeCallers), and under KeptStep::mergeAndSave
// merged under the kept file's lock and written back, a damaged kept file
// set aside first. A kept file that cannot be written or read leaves a
// problem, and its set-aside a warning, on input.problemConsole(); neither
// stops the page.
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
