#include "platform/temp_file_guard_posix.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <unistd.h>

namespace webtally {
namespace {

// Every catchable signal whose default action ends the process: those a
// sysop's tools send to a run (timeout(1) and kill's SIGTERM, Ctrl-C's
// SIGINT, a closed SSH session's SIGHUP, Ctrl-\\'s SIGQUIT, the CPU-time
// limit's SIGXCPU, scripts' SIGUSR1 and SIGUSR2, timers' SIGALRM, SIGVTALRM
// and SIGPROF), the faults a crash raises, and the real-time signals.
// SIGPIPE is left out: prepareProcess ignores it, so that a closed
// standard output is a write error. SIGXFSZ is in, but answered only when
// another process sends it (see onEndingSignal).
constexpr int kFixedEndingSignals[] = {
    SIGTERM,
    SIGINT,
    SIGHUP,
    SIGQUIT,
    SIGUSR1,
    SIGALRM,
    SIGUSR2,
    SIGXCPU,
    SIGXFSZ,
    SIGVTALRM,
    SIGPROF,
    SIGABRT,
    SIGILL,
    SIGTRAP,
    SIGBUS,
    SIGFPE,
    SIGSEGV,
    SIGSYS,
#if defined(__linux__)
    // Ignored by default elsewhere, but ending the process on Linux.
    SIGIO,
    SIGPWR,
#endif
#if defined(SIGSTKFLT)
    SIGSTKFLT,
#endif
#if defined(SIGEMT)
    SIGEMT,
#endif
#if defined(SIGLOST)
    SIGLOST,
#endif
};

// Calls f(signal) for each signal that ends the process.
template <typename F>
void forEachEndingSignal(F f) {
  for (int s : kFixedEndingSignals) f(s);
#if defined(SIGRTMIN) && defined(SIGRTMAX)
  for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) f(s);
#endif
}

// The handler may only read these, so they are fixed-size globals: no
// allocation and no pointer that could be half updated. They are changed
// only with the ending signals blocked, so the handler never sees a slot
// being filled or emptied.
struct Slot {
  volatile std::sig_atomic_t held = 0;
  int dirFd = -1;
  char name[NAME_MAX + 1] = {};
};
constexpr int kSlots = 8;
Slot slots[kSlots];

// Whether a SIGXFSZ comes from the kernel, for a write past the file-size
// limit: then the write itself fails (EFBIG), reported as a write error
// that removes the temporary file. The kernel sends it as from the process
// itself; sent by another process it ends the run.
bool fromTheKernel(const siginfo_t* info) { return info == nullptr || info->si_pid == ::getpid(); }

extern "C" void onEndingSignal(int signal, siginfo_t* info, void*) {
  if (signal == SIGXFSZ && fromTheKernel(info)) return;
  for (const Slot& slot : slots) {
    if (slot.held != 0) ::unlinkat(slot.dirFd, slot.name, 0);
  }
  // Ended by the signal itself, not by exit(): the caller learns which
  // signal it was, and no destructor runs half way through the program's
  // work. The signal is blocked inside its handler; unblocked, the raise
  // ends the process before it returns.
  struct sigaction byDefault {};
  byDefault.sa_handler = SIG_DFL;
  sigemptyset(&byDefault.sa_mask);
  ::sigaction(signal, &byDefault, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
  ::raise(signal);
}

sigset_t endingSignals() {
  sigset_t set;
  sigemptyset(&set);
  forEachEndingSignal([&set](int s) { sigaddset(&set, s); });
  return set;
}

// Keeps the ending signals away while the slots change; errno survives.
class EndingSignalsBlocked {
 public:
  EndingSignalsBlocked() {
    const sigset_t set = endingSignals();
    ::sigprocmask(SIG_BLOCK, &set, &saved_);
  }
  ~EndingSignalsBlocked() {
    if (kept_) return;
    const int error = errno;
    ::sigprocmask(SIG_SETMASK, &saved_, nullptr);
    errno = error;
  }
  // Leaves the signals blocked for good.
  void keep() { kept_ = true; }
  EndingSignalsBlocked(const EndingSignalsBlocked&) = delete;
  EndingSignalsBlocked& operator=(const EndingSignalsBlocked&) = delete;

 private:
  sigset_t saved_{};
  bool kept_ = false;
};

// Set by holdEndingSignalsAfterNextRename; read only outside the handler.
bool holdAfterRename = false;

}  // namespace

void installTempFileCleanup() {
  const sigset_t all = endingSignals();
  forEachEndingSignal([&all](int s) {
    struct sigaction current {};
    if (::sigaction(s, nullptr, &current) != 0) return;
    // Whoever started the process with the signal ignored wants the run to
    // go on through it (prepareProcess ignores SIGXFSZ itself, so that one
    // is taken over).
    if (s != SIGXFSZ && (current.sa_flags & SA_SIGINFO) == 0 && current.sa_handler == SIG_IGN) return;
    struct sigaction action {};
    action.sa_sigaction = onEndingSignal;
    action.sa_flags = SA_SIGINFO;
    // A second signal waits until the first has removed the files.
    action.sa_mask = all;
    ::sigaction(s, &action, nullptr);
  });
}

TempFileGuard& TempFileGuard::operator=(TempFileGuard&& other) noexcept {
  if (this != &other) {
    remove();
    slot_ = other.slot_;
    other.slot_ = -1;
  }
  return *this;
}

int TempFileGuard::openAt(int dirFd, const std::string& name, int flags, unsigned mode) {
  if (name.size() >= sizeof(Slot::name)) {
    errno = ENAMETOOLONG;
    return -1;
  }
  // Blocked from before the file exists until it is held: a signal in
  // between would otherwise end the process with the file left behind, and
  // a name recorded before the open could be another's file that O_EXCL
  // refused.
  EndingSignalsBlocked blocked;
  int free = 0;
  while (free < kSlots && slots[free].held != 0) ++free;
  if (free == kSlots) {
    errno = EMFILE;
    return -1;
  }
  const int fd = ::openat(dirFd, name.c_str(), flags, static_cast<mode_t>(mode));
  if (fd < 0) return -1;
  slots[free].dirFd = dirFd;
  std::memcpy(slots[free].name, name.c_str(), name.size() + 1);
  slots[free].held = 1;
  slot_ = free;
  return fd;
}

int TempFileGuard::renameTo(const std::string& target) {
  if (slot_ < 0) {
    errno = ENOENT;
    return -1;
  }
  EndingSignalsBlocked blocked;
  const Slot& slot = slots[slot_];
  const int result = ::renameat(slot.dirFd, slot.name, slot.dirFd, target.c_str());
  if (result == 0) {
    slots[slot_].held = 0;
    slot_ = -1;
    // A signal that came during the rename waits, blocked, with the rest:
    // the file is replaced, and the run goes on to say so.
    if (holdAfterRename) blocked.keep();
  }
  return result;
}

void holdEndingSignalsAfterNextRename() { holdAfterRename = true; }

void TempFileGuard::remove() noexcept {
  if (slot_ < 0) return;
  EndingSignalsBlocked blocked;
  ::unlinkat(slots[slot_].dirFd, slots[slot_].name, 0);
  slots[slot_].held = 0;
  slot_ = -1;
}

}  // namespace webtally
