#include "platform/temp_file_guard_win32.h"

#include <atomic>

#include <windows.h>

namespace webtally {
namespace {

// The console events run their handler on a thread of their own, while the
// main thread may be making, renaming or removing a temporary file: the
// slots change only under this lock. An SRW lock needs no set-up and no
// clean-up, so it works from the first call and at any point of the exit.
SRWLOCK registryLock = SRWLOCK_INIT;

constexpr int kSlots = 8;
struct Registry {
  bool held[kSlots] = {};
  std::wstring path[kSlots];
  // Set once the process is being ended: no new file is made after the
  // held ones are removed.
  bool ending = false;
};

// Never destroyed: the handler thread may still use it while the process
// runs its exit.
Registry& registry() {
  static Registry* const instance = new Registry;
  return *instance;
}

// Holds the lock for a scope; the thread's last error survives it.
class RegistryLocked {
 public:
  RegistryLocked() { ::AcquireSRWLockExclusive(&registryLock); }
  ~RegistryLocked() {
    const DWORD error = ::GetLastError();
    ::ReleaseSRWLockExclusive(&registryLock);
    ::SetLastError(error);
  }
  RegistryLocked(const RegistryLocked&) = delete;
  RegistryLocked& operator=(const RegistryLocked&) = delete;
};

// Set once before the move that settles the outcome, and once after it.
std::atomic<bool> holdAfterMove{false};
std::atomic<bool> settled{false};

BOOL WINAPI onConsoleEvent(DWORD event) {
  // The file is replaced: the run goes on to say so (the system still ends
  // the process after a closed window, logoff or shutdown).
  if (settled.load()) return TRUE;
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      removeHeldTempFilesForExit();
      break;
    default:
      break;
  }
  // Not handled: the next handler, in the end the system's own, ends the
  // process as it would have without this one, with the event's status.
  return FALSE;
}

}  // namespace

void installTempFileCleanup() { ::SetConsoleCtrlHandler(onConsoleEvent, TRUE); }

int removeHeldTempFilesForExit() {
  RegistryLocked locked;
  Registry& r = registry();
  r.ending = true;
  int removed = 0;
  for (int i = 0; i < kSlots; ++i) {
    if (!r.held[i]) continue;
    // The main thread may still hold the file open for writing: it was
    // opened with FILE_SHARE_DELETE, so the file goes when that handle is
    // closed, at the latest when the process ends.
    if (::DeleteFileW(r.path[i].c_str())) ++removed;
    r.held[i] = false;
  }
  return removed;
}

TempFileGuard& TempFileGuard::operator=(TempFileGuard&& other) noexcept {
  if (this != &other) {
    remove();
    slot_ = other.slot_;
    other.slot_ = -1;
  }
  return *this;
}

void* TempFileGuard::create(const std::wstring& path, unsigned long access, unsigned long share,
                            unsigned long attributes) {
  // Locked from before the file exists until it is held: an event in
  // between would otherwise end the process with the file left behind.
  RegistryLocked locked;
  Registry& r = registry();
  if (r.ending) {
    ::SetLastError(ERROR_OPERATION_ABORTED);
    return INVALID_HANDLE_VALUE;
  }
  int free = 0;
  while (free < kSlots && r.held[free]) ++free;
  if (free == kSlots) {
    ::SetLastError(ERROR_TOO_MANY_OPEN_FILES);
    return INVALID_HANDLE_VALUE;
  }
  // Copied before the file is made, so nothing can fail between the two.
  r.path[free] = path;
  // CREATE_NEW never opens what is there already, be it another's file or
  // a link they made under a name they guessed.
  const HANDLE handle = ::CreateFileW(path.c_str(), access, share, nullptr, CREATE_NEW, attributes, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return handle;
  r.held[free] = true;
  slot_ = free;
  return handle;
}

bool TempFileGuard::moveTo(const std::wstring& target, unsigned long flags) {
  if (slot_ < 0) {
    ::SetLastError(ERROR_FILE_NOT_FOUND);
    return false;
  }
  RegistryLocked locked;
  Registry& r = registry();
  if (r.ending || !r.held[slot_]) {
    ::SetLastError(ERROR_OPERATION_ABORTED);
    return false;
  }
  if (!::MoveFileExW(r.path[slot_].c_str(), target.c_str(), flags)) return false;
  r.held[slot_] = false;
  slot_ = -1;
  if (holdAfterMove.load()) settled.store(true);
  return true;
}

void holdConsoleEventsAfterNextMove() { holdAfterMove.store(true); }

void TempFileGuard::remove() noexcept {
  if (slot_ < 0) return;
  RegistryLocked locked;
  Registry& r = registry();
  if (r.held[slot_]) ::DeleteFileW(r.path[slot_].c_str());
  r.held[slot_] = false;
  slot_ = -1;
}

}  // namespace webtally
