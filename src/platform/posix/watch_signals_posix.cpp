#include <atomic>

#include <signal.h>

#include "platform/watch_signals.h"

namespace webtally {
namespace {

constexpr int kWakingSignals[] = {SIGTERM, SIGINT, SIGHUP};

// What the handler wakes: a handler can be given nothing but a global.
// Lock-free, so that the handler reads it whole.
std::atomic<FileWatcher*> woken{nullptr};
static_assert(std::atomic<FileWatcher*>::is_always_lock_free);

struct sigaction saved[std::size(kWakingSignals)];

extern "C" void onWakingSignal(int) {
  if (FileWatcher* watcher = woken.load()) watcher->wake();
}

}  // namespace

EndingSignalsWake::EndingSignalsWake(FileWatcher& watcher) {
  woken.store(&watcher);
  for (std::size_t i = 0; i < std::size(kWakingSignals); ++i) {
    struct sigaction action {};
    action.sa_handler = onWakingSignal;
    // Reads and writes under way go on: the signal is seen between them.
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    ::sigaction(kWakingSignals[i], &action, &saved[i]);
  }
}

EndingSignalsWake::~EndingSignalsWake() {
  for (std::size_t i = 0; i < std::size(kWakingSignals); ++i) ::sigaction(kWakingSignals[i], &saved[i], nullptr);
  woken.store(nullptr);
}

}  // namespace webtally
