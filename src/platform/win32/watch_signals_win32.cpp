#include <atomic>

#include <windows.h>

#include "platform/watch_signals.h"

namespace webtally {
namespace {

// What the handler wakes: the system calls it on a thread of its own, with
// nothing but a global to find the watcher by.
std::atomic<FileWatcher*> woken{nullptr};

BOOL WINAPI onConsoleEvent(DWORD event) {
  FileWatcher* watcher = woken.load();
  if (watcher == nullptr) return FALSE;
  watcher->wake();
  // Closing the console, logoff and shutdown end the process once the
  // handler returns: it waits for the watch to end first (the system allows
  // a few seconds), and the process's exit ends this thread.
  if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT) ::Sleep(5000);
  return TRUE;
}

}  // namespace

EndingSignalsWake::EndingSignalsWake(FileWatcher& watcher) {
  woken.store(&watcher);
  // Called before the handler that removes temporary files and ends the
  // process, and answering for it.
  ::SetConsoleCtrlHandler(onConsoleEvent, TRUE);
}

EndingSignalsWake::~EndingSignalsWake() {
  ::SetConsoleCtrlHandler(onConsoleEvent, FALSE);
  woken.store(nullptr);
}

}  // namespace webtally
