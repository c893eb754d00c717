/*
 * Runs the two colour decisions over tables of environments. Each row's map is the whole set of
 * variables given to FakeEnvironment, so a name left out means unset while one mapped to "" means
 * set but empty, a difference the rows show to have no effect.
 */
#include "colour/colour_policy.h"

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/fake_environment.h"

namespace webtally {
namespace {

// Order of precedence is what the rows pin down: "yes" returns true before NO_COLOR is read, while
// "0" falls through to the terminal and NO_COLOR test, giving false on a pipe but true on a
// terminal.
TEST(ColourWanted, FollowsTerminalNoColorAndForce) {
  struct Case {
    const char* name;
    bool terminal;
    std::map<std::string, std::string> vars;
    bool expected;
  };
  const std::vector<Case> cases = {
      {"terminal, nothing set", true, {}, true},
      {"pipe, nothing set", false, {}, false},
      {"terminal, NO_COLOR set", true, {{"NO_COLOR", "1"}}, false},
      {"terminal, NO_COLOR empty", true, {{"NO_COLOR", ""}}, true},
      {"pipe, forced", false, {{"CLICOLOR_FORCE", "1"}}, true},
      {"force wins over NO_COLOR", true, {{"CLICOLOR_FORCE", "yes"}, {"NO_COLOR", "1"}}, true},
      {"force 0 is no force", false, {{"CLICOLOR_FORCE", "0"}}, false},
      {"force 0 leaves NO_COLOR in charge", true, {{"CLICOLOR_FORCE", "0"}, {"NO_COLOR", "1"}}, false},
      {"force 0 on a terminal still colours", true, {{"CLICOLOR_FORCE", "0"}}, true},
      {"empty force counts as unset", false, {{"CLICOLOR_FORCE", ""}}, false},
      {"empty force does not beat NO_COLOR", true, {{"CLICOLOR_FORCE", ""}, {"NO_COLOR", "x"}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(colourWanted(c.terminal, FakeEnvironment(c.vars)), c.expected);
  }
}

TEST(ColourWanted, FullScreenFollowsNoColorOnly) {
  struct Case {
    const char* name;
    std::map<std::string, std::string> vars;
    bool expected;
  };
  // With both variables at "1" colourWanted returns true; here the same pair must give false.
  const std::vector<Case> cases = {
      {"nothing set", {}, true},
      {"NO_COLOR set", {{"NO_COLOR", "1"}}, false},
      {"NO_COLOR empty", {{"NO_COLOR", ""}}, true},
      {"force alone", {{"CLICOLOR_FORCE", "1"}}, true},
      {"force does not beat NO_COLOR", {{"CLICOLOR_FORCE", "1"}, {"NO_COLOR", "1"}}, false},
      {"force 0 with NO_COLOR", {{"CLICOLOR_FORCE", "0"}, {"NO_COLOR", "1"}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(fullScreenColourWanted(FakeEnvironment(c.vars)), c.expected);
  }
}

}  // namespace
}  // namespace webtally
