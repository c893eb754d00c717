#pragma once

// For tests of the real file system: a scratch directory of the test's own
// with a "Www" directory in it, named through the drive letter W: so that
// names need not depend on the current directory, and removed at the end.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/process_exit.h"
#include "platform/host_file_system.h"
#include "support/fake_environment.h"

namespace webtally {

class ScratchDriveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = std::filesystem::temp_directory_path() / ("webtally_fs_" + std::to_string(std::random_device{}()) + "_" +
                                                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
    removeRoot();
    std::filesystem::create_directories(root / "Www");
    env.set("WEBTALLY_DRIVE_W", root.string());
  }
  void TearDown() override { removeRoot(); }
  // A system whose paths can outgrow std::filesystem removes the tree its
  // own way.
  virtual void removeRoot() { std::filesystem::remove_all(root); }

  static std::string slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // The names in `dir`, sorted.
  static std::vector<std::string> namesIn(const std::filesystem::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  std::filesystem::path root;
  FakeEnvironment env;
  HostFileSystem files{env};
};

// The DOS number a failure report ends with, or 0 when `run` did not fail;
// the report's text goes to `text` when given.
template <typename Run>
int failureOf(Run run, std::string* text = nullptr) {
  try {
    run();
  } catch (const ProcessExit& e) {
    if (text != nullptr) *text = e.text();
    return e.status();
  }
  return 0;
}

}  // namespace webtally
