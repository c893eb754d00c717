/*
 * Runs takeDirectoryOptions over a table of command lines and compares all three parts of the
 * result: the directories, the arguments left over and the flag for a "-C" without a directory.
 */
#include "base/directory_option.h"

#include <gtest/gtest.h>

namespace webtally {
namespace {

TEST(DirectoryOptionTest, SplitsLeadingOptionsOnly) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::vector<std::string> directories;
    std::vector<std::string> rest;
    bool missing = false;
  };
  // In "two in turn" the index moves from 0 to 2 to 4, so the rest starts at "json". The lone "-C"
  // returns before the rest is filled, which is why its rest is empty.
  const Case cases[] = {
      {.what = "none", .args = {"all"}, .directories = {}, .rest = {"all"}},
      {.what = "one", .args = {"-C", "bbs", "all"}, .directories = {"bbs"}, .rest = {"all"}},
      {.what = "two in turn",
       .args = {"-C", "/srv", "-C", "bbs", "json"},
       .directories = {"/srv", "bbs"},
       .rest = {"json"}},
      {.what = "empty stays", .args = {"-C", "", "check"}, .directories = {}, .rest = {"check"}},
      {.what = "after the word is the word's",
       .args = {"all", "-C", "x"},
       .directories = {},
       .rest = {"all", "-C", "x"}},
      {.what = "no word after", .args = {"-C", "bbs"}, .directories = {"bbs"}, .rest = {}},
      {.what = "no directory", .args = {"-C"}, .directories = {}, .rest = {}, .missing = true},
      {.what = "lower case is no option", .args = {"-c", "x"}, .directories = {}, .rest = {"-c", "x"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const DirectoryOptions options = takeDirectoryOptions(c.args);
    EXPECT_EQ(options.directories, c.directories);
    EXPECT_EQ(options.rest, c.rest);
    // Rows that leave out .missing expect false, so this also checks that complete options never
    // raise the flag.
    EXPECT_EQ(options.missingDirectory, c.missing);
  }
}

}  // namespace
}  // namespace webtally
