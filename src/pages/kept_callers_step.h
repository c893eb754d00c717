#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/console_text.h"
#include "base/problem.h"
#include "base/process_exit.h"
#include "pages/page_input.h"
#include "pages/page_plan.h"
#include "platform/environment.h"
#include "platform/file_system.h"

// The kept callers' step of a page's plan: where the calls webtally has
// seen on a board that empties LASTON.DAT every night are kept, how they
// are read, merged with today's and written back, and what is told when
// that cannot be done.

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

// The output directory, where `directory` is it or inside it (so that a
// file there would be published); nothing where it is not.
std::optional<std::string> publishedDirectoryAround(const PageInput& input, const std::string& directory);

// Makes `directory` and the directories above it that are missing. A
// failure is the directory's own: what stops a directory above it (one
// the user may not look through, say) shows in the directory's mkdir.
void makeDirectories(FileSystem& fs, const std::string& directory);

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

}  // namespace webtally
