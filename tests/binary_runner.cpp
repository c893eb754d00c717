/*
 * Holds the helpers that use only the standard library: whole-file reading and writing, wrappers
 * that pick an output mode for runBinaryWith, a probe of the file system's case rules, the private
 * state directory and the polling wait on a background run. withTestState takes the directory from
 * testStateHome, while waitForOut sees the program's output through out(), as far as it has
 * reached the file.
 */
#include "binary_runner.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <thread>

void writeFile(const std::filesystem::path& path, std::string_view bytes) {
  // A bare file name has an empty parent path, so there is no directory to make.
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes the buffer, so a write that fails only then still shows in the check below.
  file.close();
  if (!file) throw std::runtime_error("cannot write " + path.string());
}

std::string readFile(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw std::runtime_error("cannot read " + path.string());
  std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (file.bad()) throw std::runtime_error("cannot read " + path.string());
  return bytes;
}

// Both systems' runs, through each system's own runBinaryWith.

RunResult runBinary(const std::string& binary, const std::vector<std::string>& args,
                    const std::string& workingDirectory, const std::map<std::string, std::string>& extraEnv,
                    const std::vector<std::string>& unsetEnv) {
  return runBinaryWith(binary, args, workingDirectory, extraEnv, unsetEnv, StandardOutput::captured, {});
}

RunResult runBinaryWithClosedOutput(const std::string& binary, const std::vector<std::string>& args,
                                    const std::string& workingDirectory,
                                    const std::map<std::string, std::string>& extraEnv,
                                    const std::vector<std::string>& unsetEnv) {
  return runBinaryWith(binary, args, workingDirectory, extraEnv, unsetEnv, StandardOutput::closedPipe, {});
}

bool namesIgnoreCase(const std::filesystem::path& dir) {
  const std::filesystem::path probe = dir / "case-probe";
  writeFile(probe, "");
  // With an error_code a failed lookup or removal does not throw; a failed lookup counts as "not
  // the same name".
  std::error_code ignored;
  const bool same = std::filesystem::exists(dir / "CASE-PROBE", ignored);
  std::filesystem::remove(probe, ignored);
  return same;
}

namespace {

// A directory of this test process, removed with everything in it when
// the process ends.
struct TestStateHome {
  TestStateHome() {
    std::random_device random;
    path = std::filesystem::temp_directory_path() / ("webtally-test-state-" + std::to_string(random()));
    std::filesystem::create_directories(path);
  }
  ~TestStateHome() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
  std::filesystem::path path;
};

}  // namespace

std::filesystem::path testStateHome() {
  // Made on the first call and shared by the later ones; its destructor runs at normal process
  // exit.
  static const TestStateHome home;
  return home.path;
}

std::map<std::string, std::string> withTestState(const std::map<std::string, std::string>& extraEnv,
                                                 const std::vector<std::string>& unsetEnv) {
  std::map<std::string, std::string> env = extraEnv;
  for (const char* name : {"XDG_STATE_HOME", "LOCALAPPDATA"}) {
    // A variable the caller sets keeps its value. One it wants unset must not be added here, as
    // added variables win over `unsetEnv` in the child's environment.
    if (env.count(name) != 0 || std::find(unsetEnv.begin(), unsetEnv.end(), name) != unsetEnv.end()) continue;
    env[name] = testStateHome().string();
  }
  return env;
}

bool BackgroundRun::waitForOut(const std::string& text, int seconds, std::size_t count) const {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  for (;;) {
    // The whole output is read again each round, so text that straddles two writes is still found.
    const std::string written = out();
    std::size_t found = 0;
    // Moving on by one character counts overlapping matches: "aa" is found twice in "aaa".
    for (std::size_t at = written.find(text); at != std::string::npos; at = written.find(text, at + 1)) ++found;
    if (found >= count) return true;
    // Comes after the search, so the output is looked at once even with 0 seconds.
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}
