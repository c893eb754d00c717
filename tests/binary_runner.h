#pragma once

// Helpers for tests that run a built program as a separate process: start it
// in a chosen directory with a chosen environment, collect what it writes,
// and set up and read back the files it works on.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct RunResult {
  // The exit status; 128 + the signal number when the process was killed.
  int status;
  // Everything written to standard output.
  std::string out;
  // Everything written to standard error, kept apart from `out`.
  std::string err;
};

// Runs `binary` with `args` (without the program name) in
// `workingDirectory`, with standard input on /dev/null. The environment is
// this process's own, less the variables named in `unsetEnv`, plus
// `extraEnv` (which wins over both). The program starts with every signal
// at its default action and none blocked, whatever this process inherited
// (a test run in the background of a script has SIGINT ignored). Waits for
// the process to end.
RunResult runBinary(const std::string& binary, const std::vector<std::string>& args,
                    const std::string& workingDirectory, const std::map<std::string, std::string>& extraEnv = {},
                    const std::vector<std::string>& unsetEnv = {});

// `extraEnv` with the state directory of the program (XDG_STATE_HOME and
// LOCALAPPDATA) set to one of the test process's own, removed when it
// ends, unless `extraEnv` sets it or `unsetEnv` names it: a run never
// keeps state in the home of whoever runs the tests.
std::map<std::string, std::string> withTestState(const std::map<std::string, std::string>& extraEnv,
                                                 const std::vector<std::string>& unsetEnv);

// The state directory withTestState gives a run (XDG_STATE_HOME or
// LOCALAPPDATA), made when first asked for.
std::filesystem::path testStateHome();

// Where the program's standard output goes.
enum class StandardOutput {
  // Into RunResult::out.
  captured,
  // A pipe whose reading end is closed before the program starts, as after
  // "| head -c1" has had its byte: every write to it fails. `out` stays
  // empty.
  closedPipe,
  // The system's null device (/dev/null, NUL), which takes everything.
  nullDevice,
};

// Bounds on a run that might never end; 0 is no bound. A program past one
// is killed (status 137 on POSIX, 1 on Windows, which reports no signals).
struct RunLimits {
  // Real time.
  int wallSeconds = 0;
  // Processor time.
  int cpuSeconds = 0;
  // The largest file the program may write, in KiB (POSIX only: Windows has
  // no such bound).
  long fileKiB = 0;
};

// runBinary with the standard output and the bounds chosen.
RunResult runBinaryWith(const std::string& binary, const std::vector<std::string>& args,
                        const std::string& workingDirectory, const std::map<std::string, std::string>& extraEnv,
                        const std::vector<std::string>& unsetEnv, StandardOutput output, RunLimits limits);

// As runBinary, with standard output a pipe whose reading end is closed
// before the program starts, as after "| head -c1" has had its byte: every
// write to it fails (EPIPE, and SIGPIPE unless ignored). `out` stays empty.
RunResult runBinaryWithClosedOutput(const std::string& binary, const std::vector<std::string>& args,
                                    const std::string& workingDirectory,
                                    const std::map<std::string, std::string>& extraEnv = {},
                                    const std::vector<std::string>& unsetEnv = {});

// The environment that makes the program send itself `signal` when it
// flushes its `call`-th temporary file, just before the file would be
// renamed over its target (see tests/support/signal_at_fsync.cpp).
std::map<std::string, std::string> signalAtFlush(int signal, int call = 1);
// The environment that holds the program at its first flush of a temporary
// file (POSIX only: nothing on Windows): it makes the file "PATH.paused"
// and waits until `path` is there (see tests/support/signal_at_fsync.cpp).
std::map<std::string, std::string> pauseAtFirstFlush(const std::string& path);
// The same for a signal sent right after a file has been renamed over its
// target: the moment a page or webtally.cfg has just been replaced.
std::map<std::string, std::string> signalAfterRename(int signal);
// The same for a signal sent on the `call`-th write to a regular file,
// whichever thread makes it: in the middle of a page.
std::map<std::string, std::string> signalAtWrite(int signal, int call);
// The environment in which the kernel's copy of a page's first bytes
// (copy_file_range) is refused (`how` "refuse"), copies short ("short") or
// is left as it is (""), and in which `signal`, when not 0, is sent before
// the `call`-th call of such a copy (POSIX only).
std::map<std::string, std::string> kernelCopy(const std::string& how, int signal = 0, int call = 1);

// A fresh directory under $TMPDIR (or /tmp), removed with everything in it
// when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Why the system cannot make the files of kinds only POSIX has (FIFOs,
// symbolic links to /dev/null and /proc, files that fail on read), or
// nothing where it can: for tests to skip with.
std::optional<std::string> posixFilesMissing();

// True where a drive letter names one of the system's own drives (Windows),
// false where only WEBTALLY_DRIVE_X gives it a directory.
bool drivesAreNative();

// Whether the system lets a file or directory be called `name` (one
// component): POSIX forbids only "/" and NUL, Windows also control bytes
// and any of <>:"\|?*.
bool fileNameAllowed(const std::string& name);

// Whether the file system of `dir` keeps one entry per name whatever its
// letter case (NTFS, and Wine's view of any file system), found out by
// making a file there and asking for it in another case.
bool namesIgnoreCase(const std::filesystem::path& dir);

// Which file `path` is (its inode, or on Windows its file index), so a
// test can tell a file left alone from one replaced under the same name.
std::uint64_t fileIndexOf(const std::filesystem::path& path);

// Makes a FIFO at `path`; only where posixFilesMissing() is nothing.
void makeFifo(const std::filesystem::path& path);

// The processor time, user and system, of every program that runBinary and
// its kin have run and seen end, in seconds. Unlike the time on the clock
// it hardly changes when other tests run beside them.
double childProcessorSeconds();

// Writes `bytes` to `path` as they are, creating the parent directories.
void writeFile(const std::filesystem::path& path, std::string_view bytes);

// The whole content of `path`. Failures of these helpers throw
// std::runtime_error naming the path, which fails the test that met them.
std::string readFile(const std::filesystem::path& path);

// A program run in the background, with standard input on the null device
// and its standard output and standard error going to files of a directory
// of its own, so that a test can read what it has written so far while it
// runs. The environment is made as runBinary makes it.
class BackgroundRun {
 public:
  BackgroundRun(const std::string& binary, const std::vector<std::string>& args, const std::string& workingDirectory,
                const std::map<std::string, std::string>& extraEnv = {}, const std::vector<std::string>& unsetEnv = {});
  // Kills the program if it is still running.
  ~BackgroundRun();
  BackgroundRun(const BackgroundRun&) = delete;
  BackgroundRun& operator=(const BackgroundRun&) = delete;

  // What it has written so far.
  std::string out() const { return readFile(files_.path() / "out"); }
  std::string err() const { return readFile(files_.path() / "err"); }
  // Waits up to `seconds` until standard output holds `text` `count` times
  // or more; whether it does.
  bool waitForOut(const std::string& text, int seconds, std::size_t count = 1) const;
  // Sends it `signal` (POSIX); on Windows, which has no signals to send,
  // ends it as TerminateProcess does.
  void signal(int signal);
  // Waits up to `seconds` for it to end, then kills it; its status (as
  // RunResult's) and what it wrote.
  RunResult wait(int seconds);

 private:
  TempDir files_;
  // The process: its id on POSIX, its handle on Windows.
  std::intptr_t process_ = -1;
  bool ended_ = false;
};
