#include "run/settings_file.h"

#include <string>

#include <gtest/gtest.h>

#include "base/process_exit.h"
#include "support/fake_environment.h"
#include "support/memory_file_system.h"
#include "support/record_builder.h"
#include "support/renegade_files.h"

namespace webtally {
namespace {

namespace cfg = renegade_files::cfg;

TEST(SettingsFileTest, ALoadKeepsEveryByteAndASaveWritesThemBack) {
  // Leftovers everywhere the texts do not reach.
  const std::string file = TestRecord::from(std::string(cfg::size, '\xEE')).text(cfg::outputPath, "WWW\\").bytes();
  FakeEnvironment env;
  MemoryFileSystem fs(env);
  fs.addFile("/webtally.cfg", file);
  SettingsRecord s = loadSettings(fs);
  EXPECT_EQ(s.outputPath(), "WWW\\");
  EXPECT_EQ(std::string(s.bytes().begin(), s.bytes().end()), file);

  s.setText(SettingsField::outputPath, "PAGES\\");
  saveSettings(fs, s);
  EXPECT_EQ(fs.contents("/webtally.cfg").value_or(""), TestRecord::from(file).text(cfg::outputPath, "PAGES\\").bytes());
}

TEST(SettingsFileTest, AMissingOrShortFileEndsTheRun) {
  FakeEnvironment env;
  MemoryFileSystem fs(env);
  try {
    loadSettings(fs);
    FAIL();
  } catch (const ProcessExit& e) {
    EXPECT_EQ(e.status(), 255);
    EXPECT_EQ(e.text(), "`@can't find webtally.cfg!`7 ");
  }
  fs.addFile("/webtally.cfg", std::string(100, '\0'));
  try {
    loadSettings(fs);
    FAIL();
  } catch (const ProcessExit& e) {
    EXPECT_EQ(e.status(), 100);
  }
}

}  // namespace
}  // namespace webtally
