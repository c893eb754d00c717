/*
 * Finds changes by comparing what is seen of each path now with what was seen at the last look.
 * StampPoller keeps those snapshots, the first taken in its constructor. PollingWatcher puts a
 * clock around it: it sleeps until the next look is due or the caller's time is up, looks, and
 * returns as soon as something changed or a wake arrives. A change made between two calls is not
 * lost, because the snapshots last from one call to the next.
 */
#include "platform/stamp_poller.h"

#include <algorithm>

namespace webtally {

StampPoller::StampPoller(std::vector<std::string> paths, FileStamps& stamps)
    : paths_(std::move(paths)), stamps_(stamps) {
  for (const std::string& path : paths_) seen_.push_back(see(path));
}

// A path that is not there gives an empty stamp and no entries, which is a state like any other,
// so coming and going both show as differences. Entries are stamped one level deep; a subdirectory
// is not opened.
StampPoller::Seen StampPoller::see(const std::string& path) {
  Seen seen{.stamp = stamps_.stampOf(path), .entries = {}};
  if (seen.stamp && seen.stamp->directory) {
    std::vector<std::string> names = stamps_.entriesOf(path);
    // Sorted, so that a directory listed in another order is the same.
    std::sort(names.begin(), names.end());
    for (std::string& name : names) {
      std::optional<FileStamp> stamp = stamps_.stampOf(path + "/" + name);
      // The name is moved from here, so its path has to be built on the line before. An entry
      // removed after the listing stays in the list without a stamp.
      seen.entries.emplace_back(std::move(name), stamp);
    }
  }
  return seen;
}

std::vector<std::string> StampPoller::look() {
  std::vector<std::string> changed;
  for (std::size_t i = 0; i < paths_.size(); ++i) {
    Seen now = see(paths_[i]);
    if (now != seen_[i]) {
      changed.push_back(paths_[i]);
      // The new state becomes the one to compare with, so a change is reported once.
      seen_[i] = std::move(now);
    }
  }
  return changed;
}

namespace {

class PollingWatcher : public FileWatcher {
 public:
  // The order of the members matters: poller_ takes its first look through *stamps_ while it is
  // constructed, so stamps_ has to be declared before it. The interval is read from method_, as
  // the parameter has been moved from by then. An interval of 0 or less becomes 1 second.
  PollingWatcher(std::vector<std::string> paths, WatchMethod method, std::unique_ptr<FileStamps> stamps,
                 std::unique_ptr<WakeableWait> wait)
      : method_(std::move(method)),
        stamps_(std::move(stamps)),
        wait_(std::move(wait)),
        poller_(std::move(paths), *stamps_),
        interval_(std::chrono::seconds(std::max(1, method_.pollSeconds.value_or(defaultPollSeconds)))),
        nextLook_(std::chrono::steady_clock::now() + interval_) {}

  WatchWait waitForChanges(std::chrono::milliseconds timeout) override {
    using std::chrono::steady_clock;
    const steady_clock::time_point end = steady_clock::now() + timeout;
    while (true) {
      const steady_clock::time_point now = steady_clock::now();
      const steady_clock::time_point until = std::min(end, nextLook_);
      if (until > now) {
        // Rounded up: 0.4 ms cut down to 0 would make the loop spin until the moment came.
        const auto time = std::chrono::ceil<std::chrono::milliseconds>(until - now);
        if (wait_->waitFor(time)) return WatchWait{.changed = {}, .woken = true};
        continue;
      }
      if (nextLook_ <= now) {
        // Looks keep their rhythm, but a watcher left unasked for a long
        // time looks once, not once per missed interval.
        nextLook_ += interval_;
        // With a 5 s interval and a look due at 10, a call at 12 sets the next for 15; a call at
        // 23 finds 15 past as well and sets 28.
        if (nextLook_ <= now) nextLook_ = now + interval_;
        std::vector<std::string> changed = poller_.look();
        if (!changed.empty()) return WatchWait{.changed = std::move(changed), .woken = false};
      }
      // Tested after the look, so a call with a timeout of zero still makes a look that is due.
      if (end <= now) return WatchWait{};
    }
  }

  void wake() override { wait_->wake(); }
  const WatchMethod& method() const override { return method_; }

 private:
  WatchMethod method_;
  std::unique_ptr<FileStamps> stamps_;
  std::unique_ptr<WakeableWait> wait_;
  StampPoller poller_;
  std::chrono::steady_clock::duration interval_;
  std::chrono::steady_clock::time_point nextLook_;
};

}  // namespace

std::unique_ptr<FileWatcher> pollingWatcher(std::vector<std::string> paths, WatchMethod method,
                                            std::unique_ptr<FileStamps> stamps, std::unique_ptr<WakeableWait> wait) {
  return std::make_unique<PollingWatcher>(std::move(paths), std::move(method), std::move(stamps), std::move(wait));
}

}  // namespace webtally
