// The feed's moments on the machine's own zone, as the C library keeps it:
// a zone named in TZ that is none of the shifting values, with daylight
// saving, gives each moment the offset of its own season.

#include <filesystem>
#include <regex>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "binary_runner.h"

namespace fs = std::filesystem;

namespace {

TEST(FeedZoneBinaryTest, MomentsTakeTheMachinesZoneOfTheirSeason) {
  // New York's rule, written out so that no zone files are needed.
  const std::string newYork = "EST5EDT,M3.2.0,M11.1.0";
  struct Case {
    const char* today;
    const char* offset;
  };
  const Case cases[] = {{"2026-01-20", "-05:00"}, {"2026-07-20", "-04:00"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.today);
    TempDir tmp;
    const fs::path dir = tmp.path() / "sample";
    const RunResult made =
        runBinary(WEBTALLY_SETUP_BINARY, {"sample", "--today", c.today, dir.string()}, tmp.path().string());
    ASSERT_EQ(made.status, 0) << made.out << made.err;
    const RunResult r = runBinary(WEBTALLY_BINARY, {"json"}, dir.string(), {{"TZ", newYork}}, {"WEBTALLY_BOARD_ZONE"});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    // The last callers and nodes are of the days before the sample's today.
    const std::string board = readFile(dir / "WWW" / "board.json");
    const std::regex moment(R"re("\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d([^"]*)")re");
    std::set<std::string> offsets;
    for (std::sregex_iterator it(board.begin(), board.end(), moment), end; it != end; ++it) offsets.insert((*it)[1]);
    EXPECT_EQ(offsets, std::set<std::string>{c.offset}) << board;
  }
}

}  // namespace
