#include "setup/setup_arguments.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace webtally {
namespace {

SettingsRequest settingsFrom(std::vector<std::string> args) {
  args.insert(args.begin(), "settings");
  return std::get<SettingsRequest>(parseSetupArguments(args));
}

TEST(SetupArgumentsTest, SettingsTakeDefaultsAndEndDirectoriesInABackslash) {
  const SettingsRequest r = settingsFrom({"--renegade", "C:\\RG", "--output=/srv/www", "--templates", "TPL\\"});
  EXPECT_EQ(r.settings.renegadePath, "C:\\RG\\");
  EXPECT_EQ(r.settings.outputPath, "/srv/www\\");
  EXPECT_EQ(r.settings.templatePath, "TPL\\");  // already ends in one
  EXPECT_EQ(r.settings.lastCallersLength, 10);
  EXPECT_EQ(r.settings.dailyStatsLength, 10);
  EXPECT_EQ(r.settings.userPrefix, "USERS");
  EXPECT_EQ(r.settings.bbsListPrefix, "BBSLIST");
  EXPECT_EQ(r.settings.lastCallersPrefix, "LASTCALL");
  EXPECT_EQ(r.settings.nodeListPrefix, "NODELIST");
  EXPECT_EQ(r.settings.historyPrefix, "HISTORY");
  EXPECT_FALSE(r.copyTemplates);
  EXPECT_FALSE(r.force);

  const SettingsRequest all = settingsFrom(
      {"--renegade", "A", "--output", "B", "--templates", "C", "--user-prefix", "U", "--bbslist-prefix", "B2",
       "--lastcall-prefix=", "--nodelist-prefix", "NODES123", "--history-prefix", "H", "--shown-callers", "100",
       "--shown-days", "1", "--copy-templates", "--force"});
  EXPECT_EQ(all.settings.userPrefix, "U");
  EXPECT_EQ(all.settings.bbsListPrefix, "B2");
  EXPECT_EQ(all.settings.lastCallersPrefix, "");  // an empty prefix names files by extension alone
  EXPECT_EQ(all.settings.nodeListPrefix, "NODES123");
  EXPECT_EQ(all.settings.historyPrefix, "H");
  EXPECT_EQ(all.settings.lastCallersLength, 100);
  EXPECT_EQ(all.settings.dailyStatsLength, 1);
  EXPECT_TRUE(all.copyTemplates);
  EXPECT_TRUE(all.force);
}

TEST(SetupArgumentsTest, SampleOptions) {
  const auto sample = std::get<SampleRequest>(parseSetupArguments(
      {"sample", "--users", "7", "--callers=0", "--days", "3", "--bbses", "2", "--nodes", "255", "--shown-callers",
       "100", "--today", "2026-06-15", "out"}));
  EXPECT_EQ(sample.dir, "out");
  EXPECT_EQ(sample.sizes.users, 7u);
  EXPECT_EQ(sample.sizes.callers, 0u);
  EXPECT_EQ(sample.sizes.days, 3u);
  EXPECT_EQ(sample.sizes.bbses, 2u);
  EXPECT_EQ(sample.sizes.nodes, 255u);
  EXPECT_EQ(sample.settings.lastCallersLength, 100);
  EXPECT_EQ(sample.settings.dailyStatsLength, 30);  // the sample's own
  ASSERT_TRUE(sample.today);
  EXPECT_EQ(*sample.today, std::chrono::sys_days{std::chrono::year{2026} / 6 / 15});
}

TEST(SetupArgumentsTest, HelpForEachTopic) {
  struct Case {
    std::vector<std::string> args;
    HelpRequest::Topic topic;
  };
  const std::vector<Case> cases = {
      {{"--help"}, HelpRequest::Topic::tool},
      {{"-h"}, HelpRequest::Topic::tool},
      {{"help"}, HelpRequest::Topic::tool},
      {{"sample", "--help"}, HelpRequest::Topic::sample},
      {{"sample", "--users", "5", "--help", "dir"}, HelpRequest::Topic::sample},
      {{"settings", "-h"}, HelpRequest::Topic::settings},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back());
    EXPECT_EQ(std::get<HelpRequest>(parseSetupArguments(c.args)).topic, c.topic);
  }
  for (auto topic : {HelpRequest::Topic::tool, HelpRequest::Topic::sample, HelpRequest::Topic::settings}) {
    const std::string text = setupUsage(topic);
    EXPECT_EQ(text.rfind("Usage: webtally-setup ", 0), 0u);
    EXPECT_EQ(text.back(), '\n');
    for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
      EXPECT_LE(end - start, 80u) << text.substr(start, end - start);
    }
  }
}

TEST(SetupArgumentsTest, RefusesWhatWouldNotWork) {
  const std::string longest(kMaxDirectoryLength, 'D');
  EXPECT_EQ(settingsFrom({"--renegade", longest, "--output", "o", "--templates", "t"}).settings.renegadePath,
            longest + "\\");
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const std::vector<Case> cases = {
      {{}, "say what to do: sample or settings (see webtally-setup --help)"},
      {{"config"}, "unknown use 'config': sample or settings (see webtally-setup --help)"},
      {{"sample"}, "sample: no DIR given (see webtally-setup sample --help)"},
      {{"sample", "a", "b"}, "sample: only one DIR please, got 'a' and 'b'"},
      {{"sample", "--users", "10000001", "x"}, "--users wants a whole number from 0 to 10000000, not '10000001'"},
      {{"sample", "--nodes=1x", "x"}, "--nodes wants a whole number from 0 to 10000000, not '1x'"},
      {{"sample", "--shown-days", "0", "x"}, "--shown-days wants a whole number from 1 to 100, not '0'"},
      {{"sample", "--today", "2038-01-01", "x"}, "--today wants a date YYYY-MM-DD from 1971 to 2037, not '2038-01-01'"},
      {{"sample", "--today", "2026-02-30", "x"}, "--today wants a date YYYY-MM-DD from 1971 to 2037, not '2026-02-30'"},
      {{"sample", "x", "--days"}, "--days needs a value"},
      {{"sample", "--force", "x"}, "unknown option '--force' (see --help)"},
      {{"settings", "--output", "o", "--templates", "t"},
       "settings: --renegade must be given (see webtally-setup settings --help)"},
      {{"settings"}, "settings: --renegade, --output, --templates must be given (see webtally-setup settings --help)"},
      {{"settings", "--renegade", "", "--output", "o", "--templates", "t"}, "--renegade wants a directory, not an empty text"},
      {{"settings", "--renegade", longest + "X", "--output", "o", "--templates", "t"},
       "--renegade takes at most 50 characters, and '" + longest + "X' has 51"},
      {{"settings", "--user-prefix", "TOOLONGXX", "--renegade", "r", "--output", "o", "--templates", "t"},
       "--user-prefix takes at most 8 characters, and 'TOOLONGXX' has 9"},
      {{"settings", "--renegade", "r", "--output", "o", "--templates", "t", "--shown-callers", "101"},
       "--shown-callers wants a whole number from 1 to 100, not '101'"},
      {{"settings", "--force=yes", "--renegade", "r", "--output", "o", "--templates", "t"}, "--force takes no value"},
      {{"settings", "--renegade", "r", "--output", "o", "--templates", "t", "extra"},
       "settings: unexpected 'extra' (see webtally-setup settings --help)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    try {
      parseSetupArguments(c.args);
      ADD_FAILURE() << "accepted";
    } catch (const UsageError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
}

}  // namespace
}  // namespace webtally
