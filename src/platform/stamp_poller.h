#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/file_watcher.h"

namespace webtally {

// Tells which of a set of paths changed between two looks at their stamps.
// A directory counts as changed when its own stamp or that of an entry
// directly in it changed, or an entry came or went.
class StampPoller {
 public:
  // Takes the first look.
  StampPoller(std::vector<std::string> paths, FileStamps& stamps);
  // Looks again: the paths whose state differs from the last look, in the
  // order given.
  std::vector<std::string> look();

 private:
  // What one look saw of one path: nothing when it was not there.
  struct Seen {
    std::optional<FileStamp> stamp;
    std::vector<std::pair<std::string, std::optional<FileStamp>>> entries;
    friend bool operator==(const Seen&, const Seen&) = default;
  };
  Seen see(const std::string& path);

  std::vector<std::string> paths_;
  FileStamps& stamps_;
  std::vector<Seen> seen_;
};

// A wait that can be ended early: the system's part of a polling watcher.
class WakeableWait {
 public:
  virtual ~WakeableWait() = default;
  // Waits up to `time`; true when wake() ended the wait (or came before it).
  virtual bool waitFor(std::chrono::milliseconds time) = 0;
  // Safe from a signal handler or another thread.
  virtual void wake() = 0;
};

// A watcher that looks at the stamps of `paths` every `method.pollSeconds`
// seconds, waiting with `wait` in between.
std::unique_ptr<FileWatcher> pollingWatcher(std::vector<std::string> paths, WatchMethod method,
                                            std::unique_ptr<FileStamps> stamps, std::unique_ptr<WakeableWait> wait);

}  // namespace webtally
