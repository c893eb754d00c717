#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"

namespace webtally {

// What tells one state of a file from another without reading it: which
// file the name leads to, its size and its modification time. A file
// rewritten in place changes its size or time; one replaced by a rename
// changes its identity.
struct FileStamp {
  FileIdentity identity;
  std::uint64_t size = 0;
  // Nanoseconds since 1970 (as fine as the file system keeps them).
  std::int64_t modified = 0;
  bool directory = false;
  friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

// Reads the stamps of host paths (as FileSystem::hostPath gives them).
class FileStamps {
 public:
  virtual ~FileStamps() = default;
  // The stamp of what `path` leads to, links followed; nothing when it leads
  // nowhere or cannot be looked at.
  virtual std::optional<FileStamp> stampOf(const std::string& path) = 0;
  // The names of the entries of the directory `path` ("." and ".." left
  // out), in any order; none when it cannot be read.
  virtual std::vector<std::string> entriesOf(const std::string& path) = 0;
};

// The system's own stamps (stat; GetFileInformationByHandle).
std::unique_ptr<FileStamps> hostFileStamps();

// Why the watcher looks at the files every so often instead of waiting for
// the system's notices.
enum class PollCause {
  // Asked for (--poll SECONDS).
  asked,
  // A watched directory is on a network file system, which sends no notice
  // of changes made on other machines.
  networkFileSystem,
  // The system's limit of watches (or of watching instances) is reached.
  watchLimit,
  // This system has no change notices the watcher can use.
  noNotices,
};

// How a watcher learns of changes, and in words for the log why.
struct WatchMethod {
  // Nothing: the system's change notices; else the seconds between looks.
  std::optional<int> pollSeconds;
  // "watching with inotify", "polling every 5 s: /srv/bbs is on NFS, whose
  // changes made on other machines send no notice".
  std::string reason;
};

// The seconds between looks when polling was not asked for.
inline constexpr int defaultPollSeconds = 5;

// The method of a watcher that uses the system's notices: "watching with
// `mechanism`".
WatchMethod noticeMethod(std::string_view mechanism);

// The method of a watcher that polls every `seconds`, for `cause`. `where`
// is the directory at fault and `what` the kind of its file system ("NFS",
// "a network drive") for networkFileSystem, the limit reached ("the inotify
// watch limit (fs.inotify.max_user_watches)") for watchLimit, the system's
// name for noNotices; unused for asked.
WatchMethod pollingMethod(int seconds, PollCause cause, std::string_view where = {}, std::string_view what = {});

// What one wait of a watcher saw.
struct WatchWait {
  // The watched names that changed (each once, in the order they were
  // given to the watcher); empty when the time ran out first.
  std::vector<std::string> changed;
  // True when wake() ended the wait early.
  bool woken = false;
};

// Watches a set of host paths of files and directories. A file counts as
// changed when it is written, made, removed, renamed or replaced; a
// directory when an entry directly in it does any of these, or it is made
// or removed itself. A watched name that is not there (yet) is watched all
// the same and reported when it appears. Names are matched as the program
// finds files: exactly or, failing that, without regard to ASCII letter
// case, so that a notice about "laston.dat" counts for "LASTON.DAT". A
// path that is a symbolic link is watched where it leads too. A directory
// that is not there at the start is watched as a name only: its entries
// are heard of once a watcher is opened again. A report may be spurious
// (after the system dropped notices, every name is reported), never
// missing. A signal does not end a wait by itself: its handler calls
// wake().
class FileWatcher {
 public:
  virtual ~FileWatcher() = default;
  // Waits up to `timeout` for changes; returns as soon as there are some.
  virtual WatchWait waitForChanges(std::chrono::milliseconds timeout) = 0;
  // Ends a wait under way, or the next one, at once. Safe to call from a
  // signal handler (POSIX) or another thread (a console control handler on
  // Windows).
  virtual void wake() = 0;
  // How it watches, for the log.
  virtual const WatchMethod& method() const = 0;
};

// What a watcher is asked to watch, and how.
struct WatchRequest {
  // Host paths of files and directories.
  std::vector<std::string> paths;
  // Set: poll every so many seconds (at least 1) whatever the system
  // offers.
  std::optional<int> pollSeconds;
};

// The system's watcher for `request`: its change notices (inotify;
// ReadDirectoryChangesW) where they serve, else polling the paths' stamps
// (see method() for which and why). A watcher that cannot be set up at all
// polls too: watching never fails.
std::unique_ptr<FileWatcher> openFileWatcher(const WatchRequest& request);

// The index in `names` of the one that is `name` exactly or, failing that,
// the first that is `name` without regard to ASCII letter case; nothing
// when none is. How a watcher matches the names in a notice to the names it
// watches.
std::optional<std::size_t> matchingName(const std::vector<std::string>& names, std::string_view name);

}  // namespace webtally
