#include "pages/kept_callers_step.h"

#include <cstdio>
#include <set>
#include <utility>

#include "base/process_exit.h"
#include "bbsdata/kept_callers.h"
#include "bbsdata/record_stream.h"
#include "bbsdata/settings_record.h"
#include "colour/colour_writer.h"
#include "colour/path_hint.h"
#include "pages/output_writer.h"

namespace webtally {
namespace {

bool isSeparator(char c) { return c == '/' || c == '\\'; }

std::string withoutTrailingSeparators(std::string name) {
  while (name.size() > 1 && isSeparator(name.back()) && name[name.size() - 2] != ':') name.pop_back();
  return name;
}

// The last `limit` whole records of `file` as it stands: a file that
// shrinks while it is read (the BBS empties it) is read again as it then
// is, and what is there at the last try is taken.
std::vector<std::uint8_t> readTail(InputFile& file, std::size_t recordSize, std::size_t limit) {
  for (int attempt = 0;; ++attempt) {
    const std::uint64_t count = file.size() / recordSize;
    const std::uint64_t first = count > limit ? count - limit : 0;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(count - first) * recordSize);
    const std::size_t got = file.readAt(first * recordSize, bytes);
    if (got == bytes.size() || attempt == 2) {
      bytes.resize(got - got % recordSize);
      return bytes;
    }
  }
}

std::string hostName(FileSystem& fs, const std::string& name) { return fs.hostPath(name).value_or(name); }

std::string counted(std::size_t count, const std::string& what) {
  return std::to_string(count) + " " + what + (count == 1 ? "" : "s");
}

// What is done with the kept callers while a page is built.
class KeptCallersRun {
 public:
  KeptCallersRun(const PageInput& input, const LastCallerLayout& layout, OnNode onNode)
      : input_(input),
        files_(input.keptCallers),
        layout_(layout),
        limit_(keptCallersLimit(input.settings.lastCallersLength())),
        onNode_(std::move(onNode)) {}

  // The calls to list, kept and written back where `save`.
  std::vector<std::uint8_t> merge(std::vector<std::uint8_t> today, bool save) {
    // The calls as they would be kept, where they are not kept this time.
    const auto listedOnly = [&] {
      return mergeCallers(keptCalls(false), today, *input_.layouts, limit_, TodayIs::theBoard, onNode_);
    };
    if (!save) return listedOnly();
    if (const std::optional<Problem> problem = keptCallersPlaceProblem(input_)) {
      reportProblem(*problem);
      return listedOnly();
    }
    std::unique_ptr<FileLock> lock;
    try {
      makeDirectories(input_.fs, files_.directory);
      lock = input_.fs.lockExclusive(files_.lockName(), kKeptCallersLockWait);
    } catch (const ProcessExit& failure) {
      reportWriteProblem(failure);
      return listedOnly();
    }
    if (!lock) {
      writeProblem(input_.problemConsole(),
                   ConsoleText("`@can't keep the last callers: another webtally run has held ")
                       .host(hostName(input_.fs, files_.lockName()))
                       .coloured(" for " + std::to_string(kKeptCallersLockWait.count()) + " seconds"),
                   ConsoleText("`7the page lists the callers kept so far and LASTON.DAT's; if no other run is "
                               "under way, the one that holds it has hung: end it"));
      return listedOnly();
    }
    // Read, merged and written under the lock: a run at the same time
    // merges into what this one writes.
    std::vector<std::uint8_t> merged =
        mergeCallers(keptCalls(true), today, *input_.layouts, limit_, TodayIs::theBoard, onNode_);
    if (writable_ && write(merged)) removeFormer();
    return merged;
  }

 private:
  // The calls kept so far: the kept file's with the former place's taken
  // in. With `settle`, a damaged file is set aside, and a kept file that
  // cannot be read is noted as one not to write.
  std::vector<std::uint8_t> keptCalls(bool settle) {
    KeptCallers kept = readKeptCallers(input_.fs, files_.name, layout_, limit_);
    if (settle && !kept.readFailure.empty()) {
      writable_ = false;
      writeProblem(input_.problemConsole(),
                   ConsoleText("`@can't read the kept callers in ")
                       .host(hostName(input_.fs, files_.name))
                       .coloured(": ")
                       .literal(kept.readFailure),
                   ConsoleText("`7the file is left as it is and the page lists LASTON.DAT's callers alone; let the "
                               "user webtally runs as read and write it"));
    }
    if (settle && !kept.damage.empty()) setAside(files_.name, kept.damage);
    if (files_.formerName.empty() ||
        (!input_.fs.fileExists(files_.formerName) && !input_.fs.isSymbolicLink(files_.formerName))) {
      return std::move(kept.records);
    }
    KeptCallers former = readKeptCallers(input_.fs, files_.formerName, layout_, limit_);
    formerPresent_ = former.readFailure.empty() && former.damage.empty();
    if (settle && !former.readFailure.empty()) {
      writeProblem(input_.problemConsole(),
                   ConsoleText("`@can't read the kept callers in ")
                       .host(hostName(input_.fs, files_.formerName))
                       .coloured(": ")
                       .literal(former.readFailure),
                   ConsoleText("`7its callers are not taken in; let the user webtally runs as read it"));
    }
    if (settle && !former.damage.empty()) {
      setAside(files_.formerName, former.damage);
      formerPresent_ = false;
    }
    return mergeCallers(former.records, kept.records, *input_.layouts, limit_, TodayIs::moreKeptCalls);
  }

  // Renames a damaged kept file to its one set-aside name, replacing an
  // earlier one, and warns of it.
  void setAside(const std::string& name, const std::string& damage) {
    const std::string aside = name + ".bad";
    try {
      if (input_.fs.fileExists(aside) || input_.fs.isSymbolicLink(aside)) input_.fs.deleteFile(aside);
      input_.fs.renameFile(name, aside);
    } catch (const ProcessExit& failure) {
      writable_ = writable_ && name != files_.name;
      writeProblem(input_.problemConsole(),
                   ConsoleText("`@can't set aside the damaged ")
                       .host(hostName(input_.fs, name))
                       .coloured(" (")
                       .literal(damage)
                       .coloured("): ")
                       .literal(failure.text()),
                   ConsoleText("`7it is left as it is, and the page lists the calls that could be read; let webtally "
                               "rename it in its directory, or remove it"));
      return;
    }
    writeProblem(input_.problemConsole(),
                 ConsoleText("`$warning: ")
                     .host(hostName(input_.fs, name))
                     .coloured(" is damaged (")
                     .literal(damage)
                     .coloured(")`7"),
                 ConsoleText("`7set aside as ")
                     .host(hostName(input_.fs, aside))
                     .coloured(" (a later damaged file replaces it); the calls that could be read are kept"));
  }

  // Writes the merged calls over the kept file, as a page is written.
  bool write(const std::vector<std::uint8_t>& records) {
    try {
      OutputWriter out(input_, files_.name, hostName(input_.fs, files_.name));
      out.write(std::string_view(reinterpret_cast<const char*>(records.data()), records.size()));
      out.commit();
      return true;
    } catch (const ProcessExit& failure) {
      reportWriteProblem(failure);
      return false;
    }
  }

  // The former place's file, taken in and kept anew, is not read again.
  void removeFormer() {
    if (!formerPresent_) return;
    try {
      input_.fs.deleteFile(files_.formerName);
    } catch (const ProcessExit& failure) {
      writeProblem(input_.problemConsole(),
                   ConsoleText("`$warning: can't remove ")
                       .host(hostName(input_.fs, files_.formerName))
                       .coloured(": ")
                       .literal(failure.text())
                       .coloured("`7"),
                   formerKeptCallersHint(input_));
    }
  }

  void reportWriteProblem(const ProcessExit& failure) { reportProblem(keptCallersWriteProblem(input_, failure)); }

  // A problem that does not stop the page, in the colour of one.
  void reportProblem(const Problem& problem) {
    writeProblem(input_.problemConsole(), ConsoleText("`@").append(problem.text), problem.hint);
  }

  const PageInput& input_;
  const KeptCallersFiles& files_;
  const LastCallerLayout& layout_;
  std::size_t limit_;
  OnNode onNode_;
  bool writable_ = true;
  bool formerPresent_ = false;
};

// Who the node file shows on which node: the node number (record n is
// node n + 1) and user of each node in use. None when there is no node
// file or it cannot be read: LASTON.DAT alone then tells who is on.
OnNode nodesInUse(const PageInput& input) {
  std::set<std::pair<std::int32_t, std::int32_t>> inUse;
  try {
    PageData data = findPageData(input, kNodesPage);
    if (data.fileName.empty()) return {};
    auto file = input.fs.openRead(data.fileName);
    RecordStream records(*file, data.layouts.nodes.size, data.fileName);
    for (std::int64_t index = 0; index < records.recordCount(); ++index) {
      const RecordBytes record = records.record(index);
      if (record.empty()) break;
      const std::int32_t user = NodeView(record, data.layouts.nodes).number(NodeField::nodeUser);
      if (user != 0) inUse.emplace(static_cast<std::int32_t>(index + 1), user);
    }
  } catch (const ProcessExit&) {
    // The node page reports a node file it cannot read.
    return {};
  }
  if (inUse.empty()) return {};
  return [inUse = std::move(inUse)](std::int32_t node, std::int32_t user) { return inUse.count({node, user}) != 0; };
}

std::vector<std::uint8_t> keptAndToday(const PageInput& input, const PageData& data, bool save) {
  const LastCallerLayout& layout = data.layouts.lastCallers;
  const std::size_t limit = keptCallersLimit(input.settings.lastCallersLength());
  std::vector<std::uint8_t> today;
  if (!data.fileName.empty()) today = readTail(*input.fs.openRead(data.fileName), layout.size, limit);
  // A text longer than its field is cut to the field's room, as the feed
  // shows it: the call is kept, and the kept file stays one that makes
  // sense.
  if (const std::size_t cut = cutTextsToFit(today, layout); cut > 0 && save) {
    writeProblem(input.problemConsole(),
                 ConsoleText("`$warning: ")
                     .host(hostName(input.fs, data.fileName))
                     .coloured(" has " + counted(cut, "call") + " with a text longer than its field`7"),
                 ConsoleText("`7each such text is kept cut to its field's room"));
  }
  KeptCallersRun run(input, layout, nodesInUse(input));
  return run.merge(std::move(today), save);
}

}  // namespace

void makeDirectories(FileSystem& fs, const std::string& directory) {
  if (directory.empty() || fs.directoryExists(directory)) return;
  const std::string trimmed = withoutTrailingSeparators(directory);
  const std::size_t slash = trimmed.find_last_of("/\\");
  if (slash != std::string::npos && slash > 0 && !fs.directoryExists(trimmed.substr(0, slash))) {
    try {
      makeDirectories(fs, trimmed.substr(0, slash));
    } catch (const ProcessExit&) {
      // Reported as the failure below.
    }
  }
  fs.createDirectory(trimmed);
}

KeptCallersFiles keptCallersFilesOf(const std::optional<std::string>& stateDirectory,
                                    const std::string& settingsHostPath) {
  KeptCallersFiles files;
  files.formerName = kKeptCallersFileName;
  if (!stateDirectory) return files;
  // FNV-1a: the same path gives the same name on every run and version.
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  for (const char c : settingsHostPath) hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3ULL;
  char digits[17];
  std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(hash));
  files.directory = *stateDirectory;
  const char separator = stateDirectory->find('\\') != std::string::npos ? '\\' : '/';
  files.name = withoutTrailingSeparators(*stateDirectory) + separator + "callers-" + digits + ".dat";
  return files;
}

KeptCallersFiles keptCallersFiles(FileSystem& fs, const Environment& env) {
  return keptCallersFilesOf(userStateDirectory(env), hostName(fs, kSettingsFileName));
}

KeptCallers readKeptCallers(FileSystem& fs, const std::string& name, const LastCallerLayout& layout,
                            std::size_t limit) {
  KeptCallers kept;
  if (name.empty() || layout.size == 0) return kept;
  if (fs.isSymbolicLink(name)) {
    // Whatever it leads to is not the program's own file.
    kept.present = true;
    kept.damage = "a symbolic link, not a file";
    return kept;
  }
  if (!fs.fileExists(name)) return kept;
  kept.present = true;
  try {
    auto file = fs.openReadNoLink(name);
    // Told from the size alone, before anything is read: only the tail is.
    const std::uint64_t stray = file->size() % layout.size;
    kept.records = readTail(*file, layout.size, limit);
    const std::size_t leftOut = leaveOutNonsense(kept.records, layout);
    if (stray != 0) kept.damage = counted(static_cast<std::size_t>(stray), "byte") + " after its whole records";
    if (leftOut != 0) {
      if (!kept.damage.empty()) kept.damage += ", ";
      kept.damage += counted(leftOut, "record") + " that " + (leftOut == 1 ? "is" : "are") + " no call";
    }
  } catch (const ProcessExit& failure) {
    kept.records.clear();
    kept.readFailure = failure.text();
  }
  return kept;
}

std::optional<Problem> keptCallersPlaceProblem(const PageInput& input) {
  const KeptCallersFiles& files = input.keptCallers;
  const ConsoleText listed(
      "`7the page lists them, but once the BBS empties LASTON.DAT only the callers after it "
      "are listed; ");
  if (files.name.empty()) {
    return Problem{ConsoleText("can't keep the last callers: there is no state directory"),
                   ConsoleText(listed).coloured("set HOME (or XDG_STATE_HOME) for the user webtally runs as")};
  }
  if (const std::optional<std::string> output = publishedDirectoryAround(input, files.directory)) {
    return Problem{ConsoleText("won't keep the last callers in ")
                       .host(hostName(input.fs, files.name))
                       .coloured(": it is in the output directory ")
                       .host(hostName(input.fs, *output))
                       .coloured(", which is published"),
                   ConsoleText(listed).coloured("set XDG_STATE_HOME to a directory outside it")};
  }
  return std::nullopt;
}

std::optional<std::string> publishedDirectoryAround(const PageInput& input, const std::string& directory) {
  std::string output = withoutTrailingSeparators(input.settings.outputPath());
  if (output.empty()) output = ".";
  const std::optional<FileIdentity> published = input.fs.identity(output);
  if (!published) return std::nullopt;
  for (std::string above = withoutTrailingSeparators(directory); !above.empty();) {
    if (input.fs.identity(above) == published) return output;
    const std::size_t slash = above.find_last_of("/\\");
    if (slash == std::string::npos || slash == 0) break;
    above.resize(slash);
  }
  return std::nullopt;
}

Problem keptCallersWriteProblem(const PageInput& input, const ProcessExit& failure) {
  ConsoleText hint(
      "`7the page lists them, but once the BBS empties LASTON.DAT only the callers after it are "
      "listed; ");
  if (!failure.hint().joined().empty()) {
    hint.append(failure.hint());
  } else if (failure.status() == dos_error::writeError) {
    hint.coloured("free some space on the disk of ").host(hostName(input.fs, input.keptCallers.directory));
  } else {
    hint.coloured("let the user webtally runs as write in ").host(hostName(input.fs, input.keptCallers.directory));
  }
  return Problem{ConsoleText("can't keep the last callers in ")
                     .host(hostName(input.fs, input.keptCallers.name))
                     .coloured(": ")
                     .literal(failure.text()),
                 std::move(hint)};
}

ConsoleText formerKeptCallersHint(const PageInput& input) {
  return ConsoleText("`7its callers are kept in ")
      .host(hostName(input.fs, input.keptCallers.name))
      .coloured(" now; remove it, or let webtally write in the directory of webtally.cfg");
}

std::vector<std::uint8_t> mergeKeptCallers(const PageInput& input, const PageData& data, KeptStep step) {
  return keptAndToday(input, data, step == KeptStep::mergeAndSave);
}

}  // namespace webtally
