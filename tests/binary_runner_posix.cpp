/*
 * Runs test programs on POSIX with fork and execve, and builds the environments that steer a
 * preloaded helper library. A run prepares its argument and environment arrays, forks, and in the
 * child resets signals, wires up the standard descriptors, changes directory and executes. For a
 * foreground run the parent then drains the pipes and reaps the child. A background run writes to
 * files in its own TempDir and is reaped by wait or by the destructor.
 */
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <system_error>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "binary_runner.h"

extern char** environ;

namespace {

// Takes its text from errno, so a caller that cleans up first has to save and restore it.
[[noreturn]] void failWithErrno(const std::string& what) {
  throw std::runtime_error(what + ": " + std::strerror(errno));
}

// An entry without "=" is its own name: find gives npos and substr then takes the whole text.
std::string variableName(const std::string& entry) { return entry.substr(0, entry.find('=')); }

std::vector<std::string> childEnvironment(const std::map<std::string, std::string>& extraEnv,
                                          const std::vector<std::string>& unsetEnv) {
  std::vector<std::string> env;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text = *entry;
    const std::string name = variableName(text);
    // A layout forced in the developer's own shell would change what every
    // run reads: the children see only what a test sets.
    const bool dropped = std::find(unsetEnv.begin(), unsetEnv.end(), name) != unsetEnv.end() ||
                         extraEnv.count(name) != 0 || name == "WEBTALLY_LAYOUT";
    if (!dropped) env.push_back(text);
  }
  // Inherited entries of the same names were dropped above, so each name set by the test appears
  // once and no program can pick up the older value.
  for (const auto& [name, value] : extraEnv) env.push_back(name + "=" + value);
  return env;
}

// The pointers lead into the strings of `texts`, so that vector must outlive them and stay
// unchanged until execve. The null at the end is how execve finds the end of the array.
std::vector<char*> pointersTo(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

// Reads both pipes until the child has closed them, so that neither can
// fill up and stall it. A descriptor of -1 is no pipe to read. With a
// deadline (seconds from now, 0 for none) the child is killed when it has
// not closed them by then.
void drain(int outFd, int errFd, std::string& out, std::string& err, pid_t child, int deadlineSeconds) {
  // poll skips entries with a negative descriptor, so a pipe that is absent or already closed can
  // stay in the array.
  pollfd fds[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
  std::string* sinks[2] = {&out, &err};
  int open = (outFd >= 0 ? 1 : 0) + (errFd >= 0 ? 1 : 0);
  char buffer[65536];
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(deadlineSeconds);
  while (open > 0) {
    // -1 lets poll wait without limit, for a run with no deadline.
    int waitMs = -1;
    if (deadlineSeconds > 0) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) {
        ::kill(child, SIGKILL);
        // Clearing the deadline means the kill is sent once. The loop then goes on without limit
        // and collects what is left in the pipes until they close.
        deadlineSeconds = 0;
        continue;
      }
      waitMs = static_cast<int>(left.count());
    }
    const int ready = ::poll(fds, 2, waitMs);
    if (ready < 0) {
      // The time left is worked out afresh on the next round, so interruptions do not extend the
      // deadline.
      if (errno == EINTR) continue;
      failWithErrno("poll");
    }
    // After a timeout `ready` is 0 and nothing is read; the next round deals with the deadline.
    for (int i = 0; i < 2 && ready > 0; ++i) {
      // Any event leads to a read, not just POLLIN: a pipe closed with no data left may report
      // only POLLHUP, and the read then returns 0.
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      const ssize_t got = ::read(fds[i].fd, buffer, sizeof buffer);
      if (got > 0) {
        sinks[i]->append(buffer, static_cast<std::size_t>(got));
      } else if (got == 0 || errno != EINTR) {
        ::close(fds[i].fd);
        fds[i].fd = -1;
        --open;
      }
    }
  }
}

// In the child before exec: only async-signal-safe calls.
void resetSignals() {
  struct sigaction byDefault {};
  byDefault.sa_handler = SIG_DFL;
  sigemptyset(&byDefault.sa_mask);
  // exec itself puts caught signals back to their default but leaves ignored ones ignored, so only
  // those need changing here.
  for (int s = 1; s < NSIG; ++s) {
    struct sigaction current {};
    if (::sigaction(s, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) ::sigaction(s, &byDefault, nullptr);
  }
  // The signal mask survives exec too: a signal blocked in the test process would stay pending in
  // the program.
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
}

// In the child before exec: setrlimit is async-signal-safe.
void applyLimits(const RunLimits& limits) {
  if (limits.cpuSeconds > 0) {
    // The soft and the hard limit are equal, so an unprivileged program cannot raise its own
    // bound.
    const rlimit cpu{static_cast<rlim_t>(limits.cpuSeconds), static_cast<rlim_t>(limits.cpuSeconds)};
    ::setrlimit(RLIMIT_CPU, &cpu);
  }
  if (limits.fileKiB > 0) {
    // KiB to bytes: 4 becomes 4096. A write past the bound raises SIGXFSZ, which ends a program
    // that neither handles nor ignores it.
    const rlimit file{static_cast<rlim_t>(limits.fileKiB) * 1024, static_cast<rlim_t>(limits.fileKiB) * 1024};
    ::setrlimit(RLIMIT_FSIZE, &file);
  }
}

}  // namespace

// The child cannot throw into the parent, so it reports a failed setup through its exit status:
// 126 when the descriptors or the working directory fail, 127 when execve does. The last two cases
// also leave a message on standard error.
RunResult runBinaryWith(const std::string& binary, const std::vector<std::string>& args,
                        const std::string& workingDirectory, const std::map<std::string, std::string>& extraEnv,
                        const std::vector<std::string>& unsetEnv, StandardOutput output, RunLimits limits) {
  const bool closedOutput = output == StandardOutput::closedPipe;
  const bool nullOutput = output == StandardOutput::nullDevice;
  // Everything the child needs is prepared before the fork: after it, the
  // child only calls functions that are safe there.
  std::vector<std::string> argTexts{binary};
  // `binary` stands first because argv[0] is by convention the program's name.
  argTexts.insert(argTexts.end(), args.begin(), args.end());
  // `unsetEnv` goes to both functions: withTestState must not add a variable the test wants gone,
  // and childEnvironment drops the inherited one.
  std::vector<std::string> envTexts = childEnvironment(withTestState(extraEnv, unsetEnv), unsetEnv);
  std::vector<char*> argv = pointersTo(argTexts);
  std::vector<char*> envp = pointersTo(envTexts);

  int outPipe[2];
  int errPipe[2];
  // O_CLOEXEC keeps the original pipe ends out of the program. dup2 does not copy that flag, so
  // the standard descriptors made from them survive execve.
  if (::pipe2(outPipe, O_CLOEXEC) != 0) failWithErrno("pipe");
  if (::pipe2(errPipe, O_CLOEXEC) != 0) {
    // close may overwrite errno, and the message has to tell why pipe2 failed.
    const int saved = errno;
    ::close(outPipe[0]);
    ::close(outPipe[1]);
    errno = saved;
    failWithErrno("pipe");
  }
  if (closedOutput) {
    // The child's copy of the reading end goes at exec (O_CLOEXEC): from
    // then on nobody can read the pipe.
    ::close(outPipe[0]);
    outPipe[0] = -1;
  }

  const pid_t pid = ::fork();
  if (pid < 0) failWithErrno("fork");
  if (pid == 0) {
    resetSignals();
    applyLimits(limits);
    const int devNull = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    if (devNull < 0 || ::dup2(devNull, STDIN_FILENO) < 0 ||
        ::dup2(nullOutput ? devNull : outPipe[1], STDOUT_FILENO) < 0 || ::dup2(errPipe[1], STDERR_FILENO) < 0) {
      ::_exit(126);
    }
    if (::chdir(workingDirectory.c_str()) != 0) {
      // A constant and a bare write, because anything that allocates is not async-signal-safe.
      // sizeof counts the closing NUL, hence the - 1.
      static const char message[] = "runBinary: cannot enter the working directory\n";
      [[maybe_unused]] const ssize_t ignored = ::write(STDERR_FILENO, message, sizeof message - 1);
      ::_exit(126);
    }
    ::execve(binary.c_str(), argv.data(), envp.data());
    // Reached only when execve fails, as it does not return on success.
    static const char message[] = "runBinary: cannot execute the program\n";
    [[maybe_unused]] const ssize_t ignored = ::write(STDERR_FILENO, message, sizeof message - 1);
    ::_exit(127);
  }

  ::close(outPipe[1]);
  ::close(errPipe[1]);
  // The parent had to give up its writing ends first: while it held them, drain would never see
  // the pipes end.
  RunResult result{-1, {}, {}};
  // With the null device nothing is written to this pipe, and -1 tells drain to leave it out.
  if (nullOutput && outPipe[0] >= 0) {
    ::close(outPipe[0]);
    outPipe[0] = -1;
  }
  // Draining comes before waitpid: a child blocked on a full pipe cannot end, and a parent already
  // waiting for it would never empty the pipe.
  drain(outPipe[0], errPipe[0], result.out, result.err, pid, limits.wallSeconds);

  int waitStatus = 0;
  while (::waitpid(pid, &waitStatus, 0) < 0) {
    if (errno != EINTR) failWithErrno("waitpid");
  }
  if (WIFEXITED(waitStatus)) {
    result.status = WEXITSTATUS(waitStatus);
  } else if (WIFSIGNALED(waitStatus)) {
    // SIGKILL is 9, so a run killed at its deadline gives 137.
    result.status = 128 + WTERMSIG(waitStatus);
  }
  return result;
}

// The base of the environments below as well: they erase its two FSYNC variables and add their
// own, so the preloading and the sanitizer options are set up in one place.
std::map<std::string, std::string> signalAtFlush(int signal, int call) {
  // AddressSanitizer wants its runtime to come before any preloaded
  // library; the helper allocates nothing, so the order does not matter.
  const char* asan = std::getenv("ASAN_OPTIONS");
  // Options already set are kept in front: "a=1" becomes "a=1:verify_asan_link_order=0".
  std::string asanOptions = asan != nullptr && *asan != '\0' ? std::string(asan) + ":" : "";
  asanOptions += "verify_asan_link_order=0";
  return {{"LD_PRELOAD", WEBTALLY_SIGNAL_AT_FSYNC},
          {"WEBTALLY_TEST_FSYNC_SIGNAL", std::to_string(signal)},
          {"WEBTALLY_TEST_FSYNC_CALL", std::to_string(call)},
          {"ASAN_OPTIONS", asanOptions}};
}

std::map<std::string, std::string> pauseAtFirstFlush(const std::string& path) {
  // The 0 never reaches the program, as its variable is erased on the next line.
  std::map<std::string, std::string> env = signalAtFlush(0);
  env.erase("WEBTALLY_TEST_FSYNC_SIGNAL");
  env.erase("WEBTALLY_TEST_FSYNC_CALL");
  env["WEBTALLY_TEST_FSYNC_PAUSE"] = path;
  return env;
}

std::map<std::string, std::string> signalAfterRename(int signal) {
  std::map<std::string, std::string> env = signalAtFlush(0);
  env.erase("WEBTALLY_TEST_FSYNC_SIGNAL");
  env.erase("WEBTALLY_TEST_FSYNC_CALL");
  env["WEBTALLY_TEST_RENAME_SIGNAL"] = std::to_string(signal);
  return env;
}

std::map<std::string, std::string> signalAtWrite(int signal, int call) {
  std::map<std::string, std::string> env = signalAtFlush(0);
  env.erase("WEBTALLY_TEST_FSYNC_SIGNAL");
  env.erase("WEBTALLY_TEST_FSYNC_CALL");
  env["WEBTALLY_TEST_WRITE_SIGNAL"] = std::to_string(signal);
  env["WEBTALLY_TEST_WRITE_CALL"] = std::to_string(call);
  return env;
}

std::map<std::string, std::string> kernelCopy(const std::string& how, int signal, int call) {
  std::map<std::string, std::string> env = signalAtFlush(0);
  env.erase("WEBTALLY_TEST_FSYNC_SIGNAL");
  env.erase("WEBTALLY_TEST_FSYNC_CALL");
  env["WEBTALLY_TEST_COPY_RANGE"] = how;
  // Without a signal neither variable is set, and `call` has no effect.
  if (signal != 0) {
    env["WEBTALLY_TEST_COPY_RANGE_SIGNAL"] = std::to_string(signal);
    env["WEBTALLY_TEST_COPY_RANGE_CALL"] = std::to_string(call);
  }
  return env;
}

std::optional<std::string> posixFilesMissing() { return std::nullopt; }

bool drivesAreNative() { return false; }

// The length 2 brings the NUL into the set; built from the literal alone, the string would end
// after "/".
bool fileNameAllowed(const std::string& name) { return name.find_first_of(std::string("/\0", 2)) == std::string::npos; }

std::uint64_t fileIndexOf(const std::filesystem::path& path) {
  struct stat st {};
  // stat follows symbolic links, so for a link this is the inode of its target.
  if (::stat(path.c_str(), &st) != 0) failWithErrno("stat " + path.string());
  return static_cast<std::uint64_t>(st.st_ino);
}

void makeFifo(const std::filesystem::path& path) {
  if (::mkfifo(path.c_str(), 0644) != 0) failWithErrno("mkfifo " + path.string());
}

double childProcessorSeconds() {
  // RUSAGE_CHILDREN covers children that have been waited for, so a background run counts once
  // wait or its destructor has reaped it.
  rusage usage{};
  ::getrusage(RUSAGE_CHILDREN, &usage);
  // 1 second and 500000 microseconds give 1.5.
  auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

TempDir::TempDir() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/webtally-test-XXXXXX";
  // mkdtemp writes the chosen name over the six X's in place, so `pattern` holds the real path
  // afterwards.
  if (::mkdtemp(pattern.data()) == nullptr) failWithErrno("mkdtemp " + pattern);
  path_ = pattern;
}

TempDir::~TempDir() {
  // A destructor must not throw, so a failed removal is dropped.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

BackgroundRun::BackgroundRun(const std::string& binary, const std::vector<std::string>& args,
                             const std::string& workingDirectory, const std::map<std::string, std::string>& extraEnv,
                             const std::vector<std::string>& unsetEnv) {
  std::vector<std::string> argTexts{binary};
  argTexts.insert(argTexts.end(), args.begin(), args.end());
  std::vector<std::string> envTexts = childEnvironment(withTestState(extraEnv, unsetEnv), unsetEnv);
  std::vector<char*> argv = pointersTo(argTexts);
  std::vector<char*> envp = pointersTo(envTexts);
  const std::string outName = (files_.path() / "out").string();
  const std::string errName = (files_.path() / "err").string();
  // With files instead of pipes nobody has to drain the output, and the program cannot stall on a
  // full pipe while the test does something else.
  const int outFd = ::open(outName.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  const int errFd = ::open(errName.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (outFd < 0 || errFd < 0) failWithErrno("open " + outName);
  const pid_t pid = ::fork();
  if (pid < 0) failWithErrno("fork");
  if (pid == 0) {
    resetSignals();
    const int devNull = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    if (devNull < 0 || ::dup2(devNull, STDIN_FILENO) < 0 || ::dup2(outFd, STDOUT_FILENO) < 0 ||
        ::dup2(errFd, STDERR_FILENO) < 0 || ::chdir(workingDirectory.c_str()) != 0) {
      ::_exit(126);
    }
    ::execve(binary.c_str(), argv.data(), envp.data());
    ::_exit(127);
  }
  ::close(outFd);
  ::close(errFd);
  process_ = pid;
}

BackgroundRun::~BackgroundRun() {
  // Once wait has reaped the child, the system may give its id to another process, so it must not
  // be killed or waited for again.
  if (ended_ || process_ < 0) return;
  ::kill(static_cast<pid_t>(process_), SIGKILL);
  int waitStatus = 0;
  // Reaping leaves no zombie, and the program has ended before files_ is destroyed and removes its
  // directory.
  while (::waitpid(static_cast<pid_t>(process_), &waitStatus, 0) < 0 && errno == EINTR) {
  }
}

void BackgroundRun::signal(int signal) {
  if (!ended_) ::kill(static_cast<pid_t>(process_), signal);
}

RunResult BackgroundRun::wait(int seconds) {
  RunResult result{-1, {}, {}};
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  int waitStatus = 0;
  for (;;) {
    // WNOHANG returns 0 at once while the program is running, which leaves room to check the
    // deadline below. A program that has already ended is thus accepted even with 0 seconds.
    const pid_t got = ::waitpid(static_cast<pid_t>(process_), &waitStatus, WNOHANG);
    if (got == static_cast<pid_t>(process_)) break;
    if (got < 0 && errno != EINTR) failWithErrno("waitpid");
    if (std::chrono::steady_clock::now() >= until) {
      ::kill(static_cast<pid_t>(process_), SIGKILL);
      // SIGKILL cannot be caught or ignored, so this wait needs no deadline of its own.
      while (::waitpid(static_cast<pid_t>(process_), &waitStatus, 0) < 0 && errno == EINTR) {
      }
      break;
    }
    const timespec pause{0, 10 * 1000 * 1000};
    ::nanosleep(&pause, nullptr);
  }
  // Set as soon as the child is reaped: from here on signal and the destructor leave the id alone.
  ended_ = true;
  if (WIFEXITED(waitStatus)) {
    result.status = WEXITSTATUS(waitStatus);
  } else if (WIFSIGNALED(waitStatus)) {
    result.status = 128 + WTERMSIG(waitStatus);
  }
  // Read after the program has ended, so its own output is complete.
  result.out = out();
  result.err = err();
  return result;
}
