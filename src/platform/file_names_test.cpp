/*
 * Checks the text rules for names on strings alone, with no files made. Tables of cases run in
 * loops, and SCOPED_TRACE puts the row's name into a failure.
 */
#include "platform/file_names.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/process_exit.h"

namespace webtally {
namespace {

TEST(FileNamesTest, TheDirectoryToLookInIsTheOneTheNameGives) {
  struct Case {
    std::string name;
    std::string words;
  };
  // The third row mixes both separators: the last one of either kind ends the directory.
  const std::vector<Case> cases = {
      {"C:\\WWW\\USERS.htm", "C:\\WWW\\"},         {"www/users.htm", "www/"},
      {"C:\\WWW/sub\\USERS.htm", "C:\\WWW/sub\\"}, {"C:USERS.htm", "C:"},
      {"USERS.htm", "the current directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(directoryWordsOf(c.name), c.words);
  }
}

TEST(FileNamesTest, TrailingSeparatorsNameTheSameDirectory) {
  struct Case {
    std::string name;
    std::string trimmed;
  };
  // The rows "\" and "//" show that trimming stops at one character, and the empty name comes back
  // empty.
  const std::vector<Case> cases = {
      {"C:\\WWW\\", "C:\\WWW"}, {"www//", "www"}, {"C:\\WWW\\/", "C:\\WWW"}, {"\\", "\\"}, {"//", "/"},
      {"WWW", "WWW"},           {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(withoutTrailingSeparators(c.name), c.trimmed);
  }
}

TEST(FileNamesTest, ANulByteInANameIsPathNotFound) {
  EXPECT_NO_THROW(refuseNulInName("C:\\WWW\\USERS.htm", "create"));
  try {
    // The NUL is added as a char, since a literal with "\0" inside would be cut there on its way
    // into a std::string.
    refuseNulInName(std::string("C:\\WWW\\USERS.htm") + '\0' + "x", "mkdir");
    FAIL() << "no failure";
  } catch (const ProcessExit& e) {
    EXPECT_EQ(e.status(), dos_error::pathNotFound);
    // Two searches for the pieces on either side leave open how the NUL and the "x" after it
    // appear in the report.
    EXPECT_NE(e.text().find("mkdir of C:\\WWW\\USERS.htm"), std::string::npos) << e.text();
    EXPECT_NE(e.text().find("(a NUL byte in the name)"), std::string::npos) << e.text();
  }
}

TEST(FileNamesTest, TemporaryNamesTakeFiveBitsALetterLowestFirst) {
  EXPECT_EQ(temporaryNameOf(0), ".webtally-aaaaaaaaaaaa.tmp");
  // With all bits set each group of five is 31, the last digit "7"; the four bits left over are
  // dropped.
  EXPECT_EQ(temporaryNameOf(~std::uint64_t{0}), ".webtally-777777777777.tmp");
  // 1, 25, 26 and 31 in the first four places.
  EXPECT_EQ(temporaryNameOf(1 | (25 << 5) | (26 << 10) | (31 << 15)), ".webtally-bz27aaaaaaaa.tmp");
}

// A stale temporary file is swept by its name alone: a sysop's own file
// must never look like one.
TEST(FileNamesTest, OnlyNamesATemporaryNameCouldBeAreTakenForOne) {
  struct Case {
    const char* name;
    bool temporary;
  };
  const Case cases[] = {
      {".webtally-bz27aaaaaaaa.tmp", true},
      // Capitals and a 1 are no letters of a temporary name.
      {".webtally-BZ27AAAAAAAA.tmp", false},
      {".webtally-bz27aaaaaaa1.tmp", false},
      // One letter short, one too many.
      {".webtally-bz27aaaaaaa.tmp", false},
      {".webtally-bz27aaaaaaaaa.tmp", false},
      {"webtally-bz27aaaaaaaa.tmp", false},
      {".webtally-bz27aaaaaaaa.htm", false},
      {"USERS.htm", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(isTemporaryName(c.name), c.temporary);
  }
  // A round trip through both functions: whatever the maker produces must be recognised, or stale
  // files would stay behind.
  EXPECT_TRUE(isTemporaryName(temporaryNameOf(0x0123456789abcdefULL)));
}

}  // namespace
}  // namespace webtally
