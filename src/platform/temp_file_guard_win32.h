#pragma once

#include <string>

namespace webtally {

// Makes Ctrl-C, Ctrl-Break, closing the console window, logoff and shutdown
// remove every temporary file a TempFileGuard holds before the process
// ends, which it then does by the event's default action, with its usual
// status. Called once, by prepareProcess (platform/process.h).
void installTempFileCleanup();

// From the next successful TempFileGuard::moveTo on, the console events of
// installTempFileCleanup are taken as handled, so that they no longer end
// the process after the file has been replaced (see settleOnNextReplace in
// platform/process.h).
void holdConsoleEventsAfterNextMove();

// Removes every temporary file a TempFileGuard holds, as the console events
// of installTempFileCleanup do, and from then on lets no guard make or
// rename a file: the calling thread is about to end the process, and the
// other threads wait until it does. Gives how many files it removed.
int removeHeldTempFilesForExit();

// One temporary file that the console events of installTempFileCleanup
// remove while it exists under its temporary name. A few of these can be
// held at once; the program needs one at a time. Dropping a guard that
// still holds a file removes the file (its handle must be closed by then,
// or the removal waits for the close).
class TempFileGuard {
 public:
  TempFileGuard() = default;
  ~TempFileGuard() { remove(); }
  TempFileGuard(TempFileGuard&& other) noexcept : slot_(other.slot_) { other.slot_ = -1; }
  TempFileGuard& operator=(TempFileGuard&& other) noexcept;
  TempFileGuard(const TempFileGuard&) = delete;
  TempFileGuard& operator=(const TempFileGuard&) = delete;

  // (The handle is a HANDLE and the numbers DWORDs: this header stays free
  // of the system's.)
  //
  // CreateFileW of the new file `path` (CREATE_NEW) with `access`, `share`
  // and `attributes`; on success the file is held from the moment it
  // exists. Gives the handle, or INVALID_HANDLE_VALUE with the last error
  // set: by CreateFileW, or ERROR_TOO_MANY_OPEN_FILES when too many guards
  // hold files. A guard that holds a file must not be created again.
  void* create(const std::wstring& path, unsigned long access, unsigned long share, unsigned long attributes);

  // MoveFileExW of the held file (closed by then) over `target` with
  // `flags`; on success the file is no longer held. Gives MoveFileExW's
  // result, with its last error.
  bool moveTo(const std::wstring& target, unsigned long flags);

  // Removes the held file, if any, and holds nothing from then on.
  void remove() noexcept;

 private:
  int slot_ = -1;
};

}  // namespace webtally
