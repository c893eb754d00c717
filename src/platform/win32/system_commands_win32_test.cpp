#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/system_commands.h"

namespace webtally {
namespace {

TEST(MakeDirectoryCommand, QuotesWhatCmdTakesAndOffersNothingForWhatItCannot) {
  struct Case {
    const char* name;
    std::string path;
    std::optional<std::string> command;
  };
  const std::vector<Case> cases = {
      {"plain", "C:\\inetpub\\bbs", "mkdir \"C:\\inetpub\\bbs\""},
      {"apostrophe, blanks and cmd's operators stay inside the quotes", "C:\\Bob's BBS & <co> | ^x",
       "mkdir \"C:\\Bob's BBS & <co> | ^x\""},
      {"a variable cmd would expand", "C:\\100%PATH%", std::nullopt},
      {"delayed expansion", "C:\\hi!PATH!", std::nullopt},
      {"a double quote", "C:\\a\" & echo PWNED & \"", std::nullopt},
      {"a line end", "C:\\a\r\necho PWNED", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(makeDirectoryCommand(c.path), c.command);
  }
}

// A plain cd at the prompt does not change the drive: "cd D:\\x && webtally
// all" typed on drive C would run in C's current directory.
TEST(ChangeDirectoryCommand, ChangesTheDriveToo) { EXPECT_EQ(changeDirectoryCommand(), "cd /d"); }

}  // namespace
}  // namespace webtally
