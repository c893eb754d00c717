#pragma once

#include <string>

namespace webtally {

// Makes every catchable signal whose default action ends the process
// (SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGXCPU, SIGUSR1, SIGUSR2, SIGALRM,
// SIGVTALRM, SIGPROF, the faults of a crash, the real-time signals, ...)
// remove every temporary file a TempFileGuard holds before it ends the
// process, which it then does by its default action, so the caller still
// sees the signal (a shell reports 128 + its number). SIGPIPE stays
// ignored, and a SIGXFSZ of the kernel's own (a write past the file-size
// limit) lets the write fail instead. A signal the process started with
// ignored (nohup, a background job of a script) stays ignored. Called
// once, by prepareProcess (platform/process.h).
void installTempFileCleanup();

// From the next successful TempFileGuard::renameTo on, the signals of
// installTempFileCleanup stay blocked until the process ends: they can no
// longer end it after the file has been replaced (see settleOnNextReplace
// in platform/process.h).
void holdEndingSignalsAfterNextRename();

// One temporary file that the signals of installTempFileCleanup remove while
// it exists under its temporary name. A few of these can be held at once;
// the program needs one at a time. Dropping a guard that still holds a file
// removes the file.
class TempFileGuard {
 public:
  TempFileGuard() = default;
  ~TempFileGuard() { remove(); }
  TempFileGuard(TempFileGuard&& other) noexcept : slot_(other.slot_) { other.slot_ = -1; }
  TempFileGuard& operator=(TempFileGuard&& other) noexcept;
  TempFileGuard(const TempFileGuard&) = delete;
  TempFileGuard& operator=(const TempFileGuard&) = delete;

  // openat(2) of `name` in the directory `dirFd` with `flags` (O_CREAT and
  // O_EXCL among them) and `mode`; on success the file is held from the
  // moment it exists. Gives the descriptor, or -1 with errno set: by openat,
  // or EMFILE when too many guards hold files, or ENAMETOOLONG when the name
  // is longer than a directory entry. `dirFd` must stay open while the file
  // is held. A guard that holds a file must not be opened again.
  int openAt(int dirFd, const std::string& name, int flags, unsigned mode);

  // renameat(2) of the held file to `target` in the same directory; on
  // success the file is no longer held. Gives renameat's result, with its
  // errno.
  int renameTo(const std::string& target);

  // Removes the held file, if any, and holds nothing from then on.
  void remove() noexcept;

 private:
  int slot_ = -1;
};

}  // namespace webtally
