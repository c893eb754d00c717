#pragma once

// Helpers for tests that run a built program as a separate process: start it
// in a chosen directory with a chosen environment, collect what it writes,
// and set up and read back the files it works on.

#include <filesystem>
#include <map>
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

// Writes `bytes` to `path` as they are, creating the parent directories.
void writeFile(const std::filesystem::path& path, std::string_view bytes);

// The whole content of `path`. Failures of these helpers throw
// std::runtime_error naming the path, which fails the test that met them.
std::string readFile(const std::filesystem::path& path);
