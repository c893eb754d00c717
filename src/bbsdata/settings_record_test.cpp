#include "bbsdata/settings_record.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/process_exit.h"
#include "support/fake_environment.h"
#include "support/memory_file_system.h"
#include "support/record_builder.h"

namespace webtally {
namespace {

TEST(SettingsTest, ReadsEveryFieldAtItsOffset) {
  const std::string file = TestRecord::from(std::string(522, '\xEE'))  // leftovers everywhere the texts do not reach
                               .text(0, "C:\\RG\\")
                               .text(121, "/srv/www/")
                               .text(242, "TEMPLATES\\")
                               .u16(363, 10)
                               .u16(365, 0xFFFF)
                               .text(367, "USERS")
                               .text(398, "BBSLIST")
                               .text(429, "LAST")
                               .text(460, "")
                               .text(491, "HIST")
                               .bytes();

  FakeEnvironment env;
  MemoryFileSystem fs(env);
  fs.addFile("/webtally.cfg", file);
  const SettingsRecord s = loadSettings(fs);
  EXPECT_EQ(s.renegadePath(), "C:\\RG\\");
  EXPECT_EQ(s.outputPath(), "/srv/www/");
  EXPECT_EQ(s.templatePath(), "TEMPLATES\\");
  EXPECT_EQ(s.lastCallersLength(), 10);
  EXPECT_EQ(s.dailyStatsLength(), -1);
  EXPECT_EQ(s.text(SettingsField::userPrefix), "USERS");
  EXPECT_EQ(s.text(SettingsField::bbsListPrefix), "BBSLIST");
  EXPECT_EQ(s.text(SettingsField::lastCallersPrefix), "LAST");
  EXPECT_EQ(s.text(SettingsField::nodeListPrefix), "");
  EXPECT_EQ(s.text(SettingsField::historyPrefix), "HIST");
  // Every byte is kept, leftovers included, so a save can write them back.
  EXPECT_EQ(std::string(s.bytes().begin(), s.bytes().end()), file);
}

TEST(SettingsTest, MissingOrShortFileEndsTheRun) {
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

TEST(SettingsTest, TextsAreCutToTheirFieldsCapacity) {
  SettingsRecord s;
  s.setText(SettingsField::userPrefix, std::string(40, 'p'));
  EXPECT_EQ(s.text(SettingsField::userPrefix), std::string(30, 'p'));
  EXPECT_EQ(s.bytes()[398], 0);  // the next field is untouched
  s.setText(SettingsField::outputPath, std::string(130, 'o'));
  EXPECT_EQ(s.outputPath().size(), 120u);
  s.setNumber(SettingsField::dailyStatsLength, -2);
  EXPECT_EQ(s.bytes()[365], 0xFE);
  EXPECT_EQ(s.bytes()[366], 0xFF);
}

TEST(SettingsTest, ClearZeroesTheWholeFieldAndNothingElse) {
  struct Case {
    const char* name;
    SettingsField field;
    std::size_t offset;
    std::size_t width;
  };
  const Case cases[] = {
      {"first directory", SettingsField::renegadePath, 0, 121},
      {"a number", SettingsField::dailyStatsLength, 365, 2},
      {"last prefix", SettingsField::historyPrefix, 491, 31},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SettingsRecord s;
    s.bytes().fill(0xEE);
    s.clear(c.field);
    for (std::size_t i = 0; i < s.bytes().size(); ++i) {
      const bool inside = i >= c.offset && i < c.offset + c.width;
      ASSERT_EQ(s.bytes()[i], inside ? 0 : 0xEE) << "byte " << i;
    }
  }
  // A shorter text over a longer one leaves the longer one's tail; cleared
  // first, the field is as a new file has it.
  SettingsRecord s;
  s.setText(SettingsField::userPrefix, "USERS");
  s.setText(SettingsField::userPrefix, "U");
  EXPECT_EQ(s.bytes()[369], 'S');
  s.clear(SettingsField::userPrefix);
  s.setText(SettingsField::userPrefix, "U");
  EXPECT_EQ(s.text(SettingsField::userPrefix), "U");
  EXPECT_EQ(s.bytes()[369], 0);
}

TEST(SettingsTest, DirectoryEnd) {
  struct Case {
    const char* name;
    std::string dir;
    std::string saved;
  };
  // '#' stands for the system's own separator, given to withDirectoryEnd.
  const std::vector<Case> cases = {
      {"a DOS path gets a backslash", "C:\\RG", "C:\\RG\\"},
      {"a host path gets a slash", "/var/www/bbs", "/var/www/bbs/"},
      {"a relative host path gets a slash", "www/bbs", "www/bbs/"},
      {"a single name gets the system's own separator", "WWW", "WWW#"},
      {"a drive's current directory is a DOS path", "C:", "C:#"},
      {"an ending backslash is kept", "C:\\RG\\", "C:\\RG\\"},
      {"an ending slash is kept", "/var/www/", "/var/www/"},
      {"a slash ending a DOS path is kept", "C:\\RG/", "C:\\RG/"},
      {"both kinds get a backslash", "C:\\RG/www", "C:\\RG/www\\"},
      {"the root of this machine", "/", "/"},
      {"letter case is kept", "/Var/WWW/bbs", "/Var/WWW/bbs/"},
      {"an empty text stays empty: it is the current directory, not the root", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(withDirectoryEnd(c.dir, '#'), c.saved);
  }
}

}  // namespace
}  // namespace webtally
