// Preloaded into a program under test (LD_PRELOAD), this fsync first has
// another process send it the signal numbered in
// WEBTALLY_TEST_FSYNC_SIGNAL, on the call counted in WEBTALLY_TEST_FSYNC_CALL
// (1 when unset), then flushes as the real one does. webtally flushes a temporary file just before it
// renames it over its target, so the signal arrives at a known moment in
// which the temporary file exists, whole, and the old file is untouched:
// a signal at any other moment of the write meets the same state.

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

int numberIn(const char* name, int fallback) {
  const char* text = std::getenv(name);
  return text != nullptr && *text != '\0' ? std::atoi(text) : fallback;
}

// Has another process send `signal` to this one, as kill(1) or timeout(1)
// sends it, and waits until it has been sent.
void sendFromAnotherProcess(int signal) {
  const pid_t self = ::getpid();
  const pid_t sender = ::fork();
  if (sender == 0) {
    ::kill(self, signal);
    ::_exit(0);
  }
  if (sender < 0) {
    ::kill(self, signal);
    return;
  }
  while (::waitpid(sender, nullptr, 0) < 0 && errno == EINTR) {
  }
}

// With WEBTALLY_TEST_FSYNC_PAUSE naming a path, the first flush makes the
// file "PATH.paused" and waits (twenty seconds at most) until PATH is
// there: a test holds the program in the middle of a write, between its
// reads and its rename, for as long as it needs.
void pauseIfAsked() {
  const char* path = std::getenv("WEBTALLY_TEST_FSYNC_PAUSE");
  if (path == nullptr || *path == '\0') return;
  char paused[4096];
  std::snprintf(paused, sizeof paused, "%s.paused", path);
  const int fd = ::open(paused, O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  if (fd >= 0) ::close(fd);
  for (int waited = 0; waited < 2000 && ::access(path, F_OK) != 0; ++waited) ::usleep(10000);
}

}  // namespace

extern "C" int fsync(int fd) {
  using Fsync = int (*)(int);
  static const Fsync real = reinterpret_cast<Fsync>(::dlsym(RTLD_NEXT, "fsync"));
  static int calls = 0;
  static bool pausedOnce = false;
  if (!pausedOnce) {
    pausedOnce = true;
    pauseIfAsked();
  }
  const int signal = numberIn("WEBTALLY_TEST_FSYNC_SIGNAL", 0);
  if (signal > 0 && ++calls == numberIn("WEBTALLY_TEST_FSYNC_CALL", 1)) sendFromAnotherProcess(signal);
  return real(fd);
}

// Once a rename has been made, the signal numbered in
// WEBTALLY_TEST_RENAME_SIGNAL is sent: it arrives the moment the file is
// replaced, before anything else is done.
extern "C" int renameat(int fromDir, const char* from, int toDir, const char* to) {
  using Renameat = int (*)(int, const char*, int, const char*);
  static const Renameat real = reinterpret_cast<Renameat>(::dlsym(RTLD_NEXT, "renameat"));
  const int result = real(fromDir, from, toDir, to);
  const int signal = numberIn("WEBTALLY_TEST_RENAME_SIGNAL", 0);
  if (result == 0 && signal > 0) {
    const int error = errno;
    sendFromAnotherProcess(signal);
    errno = error;
  }
  return result;
}

// The signal numbered in WEBTALLY_TEST_WRITE_SIGNAL is sent on the write
// to a regular file counted in WEBTALLY_TEST_WRITE_CALL, before it is
// made: it arrives while a page is being written, from whichever thread
// writes it.
extern "C" ssize_t write(int fd, const void* bytes, size_t count) {
  using Write = ssize_t (*)(int, const void*, size_t);
  static const Write real = reinterpret_cast<Write>(::dlsym(RTLD_NEXT, "write"));
  static std::atomic<int> calls{0};
  const int signal = numberIn("WEBTALLY_TEST_WRITE_SIGNAL", 0);
  struct stat st;
  if (signal > 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
      ++calls == numberIn("WEBTALLY_TEST_WRITE_CALL", 1)) {
    sendFromAnotherProcess(signal);
  }
  return real(fd, bytes, count);
}

// With WEBTALLY_TEST_COPY_RANGE "refuse", copy_file_range fails as on a
// kernel or file system without it (ENOSYS); with "short", it copies at
// most 4,096 bytes a call. Either way the program must copy the rest
// itself. With WEBTALLY_TEST_COPY_RANGE_SIGNAL set, that signal is sent
// before the call counted in WEBTALLY_TEST_COPY_RANGE_CALL (1 when unset):
// in the middle of the copy of a page's first bytes.
extern "C" ssize_t copy_file_range(int in, off64_t* inAt, int out, off64_t* outAt, size_t length, unsigned int flags) {
  using CopyFileRange = ssize_t (*)(int, off64_t*, int, off64_t*, size_t, unsigned int);
  static const CopyFileRange real = reinterpret_cast<CopyFileRange>(::dlsym(RTLD_NEXT, "copy_file_range"));
  static std::atomic<int> calls{0};
  const int signal = numberIn("WEBTALLY_TEST_COPY_RANGE_SIGNAL", 0);
  if (signal > 0 && ++calls == numberIn("WEBTALLY_TEST_COPY_RANGE_CALL", 1)) sendFromAnotherProcess(signal);
  const char* mode = std::getenv("WEBTALLY_TEST_COPY_RANGE");
  const std::string_view how = mode != nullptr ? mode : "";
  if (how == "refuse") {
    errno = ENOSYS;
    return -1;
  }
  if (how == "short" && length > 4096) length = 4096;
  return real(in, inAt, out, outAt, length, flags);
}
