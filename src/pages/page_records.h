#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/console_text.h"
#include "base/process_exit.h"
#include "pages/generate_page.h"
#include "pages/page_input.h"
#include "pages/page_kind.h"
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

// Whether the page of `kind` lists the kept callers merged with its data
// file: the last callers of a board that empties LASTON.DAT every night.
bool listsKeptCallers(const PageInput& input, const PageKind& kind);

// Why the kept callers' file of `input` cannot be written where it is
// (no state directory, or one inside the output directory, which is
// published), as a problem's message and hint; nothing when it can.
struct KeptCallersProblem {
  ConsoleText message;
  ConsoleText hint;
};
std::optional<KeptCallersProblem> keptCallersPlaceProblem(const PageInput& input);

// The problem of a kept file that could not be written, from the failure
// report: the message names the file, the hint says what the page lists
// and what to do.
KeptCallersProblem keptCallersWriteProblem(const PageInput& input, const ProcessExit& failure);

// The hint for a kept file of the former place (beside webtally.cfg) that
// cannot be removed once its calls are taken in.
ConsoleText formerKeptCallersHint(const PageInput& input);

// What becomes of the kept callers when a page's records are opened.
enum class KeptCallersUse {
  // Merged under the kept file's lock, written back and a damaged file
  // set aside: a run that builds the page.
  save,
  // Merged in memory only: a look that changes nothing on disk.
  look,
};

// Opens the records a page of `kind` lists, from `data` as findPageData
// found it (fitting data.layouts to the file, see fitPageData): the data
// file as it stands; no records when it is missing; for listsKeptCallers,
// the kept calls with the last of the data file's merged in (see
// mergeCallers), which under KeptCallersUse::save are written back as
// pages are written. A kept file that cannot be written or read leaves a
// problem, and its set-aside a warning, on input.problemConsole(); neither
// stops the page.
std::unique_ptr<InputFile> openPageRecords(const PageInput& input, const PageKind& kind, PageData& data,
                                           KeptCallersUse use);

}  // namespace webtally
