/*
 * Runs a table of variable values and processor counts through rowSharingOf, each in its own fake
 * environment, and compares the resulting thread count.
 */
#include "run/row_threads.h"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/fake_environment.h"

namespace webtally {
namespace {

TEST(RowThreadsTest, TheVariableSetsTheThreadsElseTheProcessors) {
  struct Case {
    std::optional<std::string> value;
    unsigned processors;
    unsigned threads;
  };
  // The cap of 16 holds for both sources: 200 processors and "17" each give 16. "2x" parses as 2
  // but stops before the end, so the 6 processors count.
  const std::vector<Case> cases = {
      {std::nullopt, 1, 1},
      {std::nullopt, 6, 6},
      {std::nullopt, 200, 16},
      {"1", 15, 1},
      {"4", 1, 4},
      {"16", 2, 16},
      {"17", 2, 16},
      {"99999999999", 2, 16},
      {"0", 6, 6},
      {"", 6, 6},
      {"-2", 6, 6},
      {"+2", 6, 6},
      {"2x", 6, 6},
      {" 2", 6, 6},
      {"two", 6, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE((c.value ? "WEBTALLY_THREADS=\"" + *c.value + "\"" : std::string("unset")) + ", " +
                 std::to_string(c.processors) + " processors");
    FakeEnvironment env;
    // Left unset for nullopt, which skips parsing altogether; an empty string is parsed and fails.
    if (c.value) env.set("WEBTALLY_THREADS", *c.value);
    EXPECT_EQ(rowSharingOf(env, c.processors).threads, c.threads);
  }
}

}  // namespace
}  // namespace webtally
