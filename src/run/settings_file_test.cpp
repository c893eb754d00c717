/*
 * Runs settings through loadSettings and saveSettings on an in-memory file system: bytes outside
 * an edited field must survive, and a missing or short file must come back as a Failure, not an
 * exception.
 */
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
  SettingsRecord s;
  EXPECT_FALSE(loadSettings(fs, s).has_value());
  EXPECT_EQ(s.outputPath(), "WWW\\");
  EXPECT_EQ(std::string(s.bytes().begin(), s.bytes().end()), file);

  // Six characters replace four, so two of the 0xEE leftovers are overwritten; the others must
  // reach the saved file unchanged.
  s.setText(SettingsField::outputPath, "PAGES\\");
  saveSettings(fs, s);
  EXPECT_EQ(fs.contents("/webtally.cfg").value_or(""), TestRecord::from(file).text(cfg::outputPath, "PAGES\\").bytes());
}

TEST(SettingsFileTest, AMissingOrShortFileEndsTheRun) {
  FakeEnvironment env;
  MemoryFileSystem fs(env);
  SettingsRecord s;
  const std::optional<Failure> missing = loadSettings(fs, s);
  ASSERT_TRUE(missing.has_value());
  EXPECT_EQ(missing->status, 255);
  EXPECT_EQ(missing->problem.text.joined(), "can't find webtally.cfg!");
  // loadSettings finds the file missing before it tries to read, so no I/O error lies behind this
  // failure.
  EXPECT_FALSE(missing->ioReport);
  // Too few bytes for one record, so the read itself fails; the status 100 below is that runtime
  // error's number, not this length.
  fs.addFile("/webtally.cfg", std::string(100, '\0'));
  const std::optional<Failure> shortFile = loadSettings(fs, s);
  ASSERT_TRUE(shortFile.has_value());
  EXPECT_EQ(shortFile->status, 100);
  EXPECT_TRUE(shortFile->ioReport);
}

}  // namespace
}  // namespace webtally
