/*
 * Checks the settings record against field offsets and widths that the test support code gives, so
 * that a change in the layout table shows up as a wrong byte or value. Records are filled from a
 * built file image or through the setters, then read back both as fields and as raw bytes. The
 * last test covers the text rule for ending a directory name and needs no record.
 */
#include "bbsdata/settings_record.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/record_builder.h"
#include "support/renegade_files.h"

namespace webtally {
namespace {

namespace cfg = renegade_files::cfg;

TEST(SettingsTest, ReadsEveryFieldAtItsOffset) {
  const std::string file =
      TestRecord::from(std::string(cfg::size, '\xEE'))  // leftovers everywhere the texts do not reach
          .text(cfg::renegadePath, "C:\\RG\\")
          .text(cfg::outputPath, "/srv/www/")
          .text(cfg::templatePath, "TEMPLATES\\")
          .u16(cfg::lastCallersLength, 10)
          .u16(cfg::historyDays, 0xFFFF)
          .text(cfg::userPrefix, "USERS")
          .text(cfg::bbsListPrefix, "BBSLIST")
          .text(cfg::lastCallersPrefix, "LAST")
          .text(cfg::nodeListPrefix, "")
          .text(cfg::historyPrefix, "HIST")
          .bytes();

  SettingsRecord s;
  // std::copy checks no bounds, so the built image must not be longer than the record's array.
  std::copy(file.begin(), file.end(), s.bytes().begin());
  EXPECT_EQ(s.renegadePath(), "C:\\RG\\");
  EXPECT_EQ(s.outputPath(), "/srv/www/");
  EXPECT_EQ(s.templatePath(), "TEMPLATES\\");
  EXPECT_EQ(s.lastCallersLength(), 10);
  // The same 16 bits that were written as 0xFFFF read as a signed number.
  EXPECT_EQ(s.historyDays(), -1);
  EXPECT_EQ(s.text(SettingsField::userPrefix), "USERS");
  EXPECT_EQ(s.text(SettingsField::bbsListPrefix), "BBSLIST");
  EXPECT_EQ(s.text(SettingsField::lastCallersPrefix), "LAST");
  // Only the length byte is 0 here; the 0xEE bytes behind it would show up if the read did not
  // stop at the length.
  EXPECT_EQ(s.text(SettingsField::nodeListPrefix), "");
  EXPECT_EQ(s.text(SettingsField::historyPrefix), "HIST");
}

TEST(SettingsTest, TextsAreCutToTheirFieldsCapacity) {
  SettingsRecord s;
  s.setText(SettingsField::userPrefix, std::string(40, 'p'));
  EXPECT_EQ(s.text(SettingsField::userPrefix), std::string(30, 'p'));
  // A new record is all zero, so any 'p' written past the 30 allowed would be seen in this byte,
  // the next prefix's length.
  EXPECT_EQ(s.bytes()[cfg::bbsListPrefix], 0);  // the next field is untouched
  s.setText(SettingsField::outputPath, std::string(130, 'o'));
  EXPECT_EQ(s.outputPath().size(), 120u);
  s.setNumber(SettingsField::historyDays, -2);
  // -2 is 0xFFFE in 16 bits and is stored low byte first: FE, then FF.
  EXPECT_EQ(s.bytes()[cfg::historyDays], 0xFE);
  EXPECT_EQ(s.bytes()[cfg::historyDays + 1], 0xFF);
}

TEST(SettingsTest, ClearZeroesTheWholeFieldAndNothingElse) {
  struct Case {
    const char* name;
    SettingsField field;
    std::size_t offset;
    // A text takes one length byte besides its capacity: 1 + 30 = 31 bytes for a prefix, 1 + 120 =
    // 121 for a directory.
    std::size_t width;
  };
  const Case cases[] = {
      {"first directory", SettingsField::renegadePath, cfg::renegadePath, 1 + cfg::pathCapacity},
      {"a number", SettingsField::historyDays, cfg::historyDays, 2},
      {"last prefix", SettingsField::historyPrefix, cfg::historyPrefix, 1 + cfg::prefixCapacity},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SettingsRecord s;
    // A filler other than 0 makes both mistakes visible: a byte of the field left uncleared and a
    // neighbour's byte zeroed.
    s.bytes().fill(0xEE);
    s.clear(c.field);
    for (std::size_t i = 0; i < s.bytes().size(); ++i) {
      const bool inside = i >= c.offset && i < c.offset + c.width;
      // ASSERT ends the test at the first wrong byte, where EXPECT could report hundreds for one
      // misplaced field.
      ASSERT_EQ(s.bytes()[i], inside ? 0 : 0xEE) << "byte " << i;
    }
  }
  // A shorter text over a longer one leaves the longer one's tail; cleared
  // first, the field is as a new file has it.
  SettingsRecord s;
  s.setText(SettingsField::userPrefix, "USERS");
  // The field goes from 5,U,S,E,R,S to 1,U,S,E,R,S: only the length and the first letter are
  // rewritten.
  s.setText(SettingsField::userPrefix, "U");
  // "USERS" left its second letter after the length byte and "U".
  EXPECT_EQ(s.bytes()[cfg::userPrefix + 2], 'S');
  s.clear(SettingsField::userPrefix);
  s.setText(SettingsField::userPrefix, "U");
  EXPECT_EQ(s.text(SettingsField::userPrefix), "U");
  EXPECT_EQ(s.bytes()[cfg::userPrefix + 2], 0);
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
    // No directory in the table contains '#', so one in the result can only be the separator
    // passed in.
    EXPECT_EQ(withDirectoryEnd(c.dir, '#'), c.saved);
  }
}

}  // namespace
}  // namespace webtally
