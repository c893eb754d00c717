#pragma once

#include <chrono>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "platform/file_watcher.h"

namespace webtally {

// A watcher that reports what the test scripts, for tests of what reacts
// to changes. Each wait takes the next scripted report; with none left it
// reports that the time ran out. The timeouts asked for are kept.
class FakeFileWatcher : public FileWatcher {
 public:
  explicit FakeFileWatcher(WatchMethod method = noticeMethod("the test's script")) : method_(std::move(method)) {}

  // The next wait reports `changed`.
  void script(std::vector<std::string> changed) { script_.push_back(WatchWait{.changed = std::move(changed)}); }
  // The next wait ends as woken.
  void scriptWake() { script_.push_back(WatchWait{.changed = {}, .woken = true}); }

  WatchWait waitForChanges(std::chrono::milliseconds timeout) override {
    timeouts.push_back(timeout);
    if (woken_) {
      woken_ = false;
      return WatchWait{.changed = {}, .woken = true};
    }
    if (script_.empty()) return WatchWait{};
    WatchWait next = std::move(script_.front());
    script_.pop_front();
    return next;
  }
  void wake() override { woken_ = true; }
  const WatchMethod& method() const override { return method_; }

  std::vector<std::chrono::milliseconds> timeouts;

 private:
  WatchMethod method_;
  std::deque<WatchWait> script_;
  bool woken_ = false;
};

}  // namespace webtally
