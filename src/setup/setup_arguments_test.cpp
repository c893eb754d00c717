/*
 * Runs argument lists through parseSetupArguments and compares the resulting request, or the exact
 * text of the UsageError, with what is expected. Settings cases go through settingsFrom, which
 * adds the use's word, while sample, help and refusal cases spell out the full list. The stored
 * record is checked through its accessors and, for replaced texts, byte by byte. The usage texts
 * are searched for whole lines, so a changed default or column in the tables shows up here as
 * well.
 */
#include "setup/setup_arguments.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/system_commands.h"
#include "support/renegade_files.h"

namespace webtally {
namespace {

namespace cfg = renegade_files::cfg;

// Takes the list by value, so putting the use's word in front leaves the caller's list alone. If
// another kind of request comes back, std::get throws and the test fails; a UsageError passes
// through in the same way.
SettingsRequest settingsFrom(std::vector<std::string> args) {
  args.insert(args.begin(), "settings");
  return std::get<SettingsRequest>(parseSetupArguments(args));
}

// The three directories cover the three endings: a text holding a backslash gets a backslash, one
// with slashes gets a slash, and one that already ends in a separator stays as it is. The values
// are given both as a separate word and after an =.
TEST(SetupArgumentsTest, SettingsTakeDefaultsAndEndDirectoriesAsTheEditorDoes) {
  const SettingsRequest r = settingsFrom({"--renegade", "C:\\RG", "--output=/srv/www", "--templates", "TPL\\"});
  EXPECT_EQ(r.settings.renegadePath(), "C:\\RG\\");
  EXPECT_EQ(r.settings.outputPath(), "/srv/www/");
  EXPECT_EQ(r.settings.templatePath(), "TPL\\");  // already ends in one
  // From here on nothing was given on the line, so these are the values startingSettings supplies.
  EXPECT_EQ(r.settings.lastCallersLength(), 10);
  EXPECT_EQ(r.settings.historyDays(), 30);
  EXPECT_EQ(r.settings.text(SettingsField::userPrefix), "USERS");
  EXPECT_EQ(r.settings.text(SettingsField::bbsListPrefix), "BBSLIST");
  EXPECT_EQ(r.settings.text(SettingsField::lastCallersPrefix), "LASTCALL");
  EXPECT_EQ(r.settings.text(SettingsField::nodeListPrefix), "NODELIST");
  EXPECT_EQ(r.settings.text(SettingsField::historyPrefix), "HISTORY");
  EXPECT_FALSE(r.copyTemplates);
  EXPECT_FALSE(r.force);

  // Sets each option once, with values at the edges: NODES123 fills the 8 characters of a prefix,
  // and 100 and 1 are the two ends of the range of the lengths. The empty prefix needs the form
  // with =, since without it the following "--nodelist-prefix" would be taken as its value.
  const SettingsRequest all = settingsFrom({"--renegade",
                                            "A",
                                            "--output",
                                            "B",
                                            "--templates",
                                            "C",
                                            "--user-prefix",
                                            "U",
                                            "--bbslist-prefix",
                                            "B2",
                                            "--lastcall-prefix=",
                                            "--nodelist-prefix",
                                            "NODES123",
                                            "--history-prefix",
                                            "H",
                                            "--shown-callers",
                                            "100",
                                            "--shown-days",
                                            "1",
                                            "--copy-templates",
                                            "--force"});
  EXPECT_EQ(all.settings.text(SettingsField::userPrefix), "U");
  EXPECT_EQ(all.settings.text(SettingsField::bbsListPrefix), "B2");
  EXPECT_EQ(all.settings.text(SettingsField::lastCallersPrefix), "");  // an empty prefix names files by extension alone
  EXPECT_EQ(all.settings.text(SettingsField::nodeListPrefix), "NODES123");
  EXPECT_EQ(all.settings.text(SettingsField::historyPrefix), "H");
  EXPECT_EQ(all.settings.lastCallersLength(), 100);
  EXPECT_EQ(all.settings.historyDays(), 1);
  EXPECT_TRUE(all.copyTemplates);
  EXPECT_TRUE(all.force);
}

// webtally.cfg is written as a new file has it: an option's text replaces
// the starting one as a whole, with no tail of a longer one left behind.
TEST(SetupArgumentsTest, ReplacedTextsLeaveOnlyZerosAfterThem) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    // Where the field starts in the record, which is its length byte and not its first character.
    std::size_t offset;
    std::string text;
    // The bytes for text behind the length byte, so the field spans 1 + room bytes.
    std::size_t room;
  };
  // settings refuses a line that lacks one of these three, so each case needs them even when it is
  // about a prefix.
  const std::vector<std::string> dirs = {"--renegade", "R", "--output", "O", "--templates", "T"};
  // Puts the directories in front, so that a case's own options come later and win. In the case
  // with two outputs, the field holds "O", then the long directory, then "X", each with its
  // ending.
  auto with = [&](std::vector<std::string> more) {
    more.insert(more.begin(), dirs.begin(), dirs.end());
    return more;
  };
  const std::vector<Case> cases = {
      {"shorter prefix over USERS", with({"--user-prefix", "U"}), cfg::userPrefix, "U", cfg::prefixCapacity},
      {"empty prefix over HISTORY", with({"--history-prefix="}), cfg::historyPrefix, "", cfg::prefixCapacity},
      {"a directory given twice", with({"--output", "LONGER\\DIRECTORY", "--output", "X"}), cfg::outputPath,
       std::string("X") + ownPathSeparator(), cfg::pathCapacity},
      {"a prefix given twice", with({"--nodelist-prefix", "NODES123", "--nodelist-prefix", "N"}), cfg::nodeListPrefix,
       "N", cfg::prefixCapacity},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Binding the reference to a member of the returned temporary keeps the whole request alive
    // until the end of the loop body.
    const SettingsRecord& s = settingsFrom(c.args).settings;
    // Cuts out the raw field, length byte and unused room included. Comparing the text alone would
    // not show what an older, longer text had left behind it.
    const std::string field(s.bytes().begin() + static_cast<long>(c.offset),
                            s.bytes().begin() + static_cast<long>(c.offset + 1 + c.room));
    // For "U" over "USERS" this expects a byte of value 1, the letter U and room - 1 zeros; a
    // leftover "SERS" would break the match.
    EXPECT_EQ(field, static_cast<char>(c.text.size()) + c.text + std::string(c.room - c.text.size(), '\0'));
  }
}

// Each page's prefix option sets that page's prefix, and the settings help
// lists the options in the page order, their texts in the options' column.
TEST(SetupArgumentsTest, EachPageHasItsPrefixOption) {
  struct Case {
    const char* option;
    SettingsField field;
    const char* helpLine;
  };
  // The order matters: it is the order in which the help has to list the options. The lines also
  // fix the padding, with each text starting in column 25.
  const Case cases[] = {
      {"--user-prefix", SettingsField::userPrefix,
       "  --user-prefix P        file names of the user list (default USERS)\n"},
      {"--bbslist-prefix", SettingsField::bbsListPrefix,
       "  --bbslist-prefix P     ... of the other BBSes (default BBSLIST)\n"},
      {"--lastcall-prefix", SettingsField::lastCallersPrefix,
       "  --lastcall-prefix P    ... of the last callers (default LASTCALL)\n"},
      {"--nodelist-prefix", SettingsField::nodeListPrefix,
       "  --nodelist-prefix P    ... of the nodes (default NODELIST)\n"},
      {"--history-prefix", SettingsField::historyPrefix,
       "  --history-prefix P     ... of the history (default HISTORY)\n"},
  };
  // Joined in case order, so that one search below checks the wording, the sequence and that no
  // other line stands between.
  std::string helpLines;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option);
    const SettingsRecord s =
        settingsFrom({"--renegade", "R", "--output", "O", "--templates", "T", c.option, "MINE"}).settings;
    EXPECT_EQ(s.text(c.field), "MINE");
    // "MINE" is none of the default prefixes, so finding it in another page's field means that the
    // option wrote to the wrong one.
    for (const Case& other : cases) {
      if (other.field != c.field) {
        EXPECT_NE(s.text(other.field), "MINE") << other.option;
      }
    }
    helpLines += c.helpLine;
  }
  const std::string help = setupUsage(HelpRequest::Topic::settings);
  // The line before and the start of the line after are part of the search, which pins the
  // prefixes between the directories and the counts.
  EXPECT_NE(help.find("  --templates DIR        where the page templates are\n" + helpLines +
                      "  --shown-callers N      last callers listed"),
            std::string::npos)
      << help;
}

// Covers the five sizes, one length and the date in one line. --callers=0 is the lowest count
// allowed, and it must be stored as 0 rather than read as "not given".
TEST(SetupArgumentsTest, SampleOptions) {
  const auto sample = std::get<SampleRequest>(
      parseSetupArguments({"sample", "--users", "7", "--callers=0", "--days", "3", "--bbses", "2", "--nodes", "255",
                           "--shown-callers", "100", "--today", "2026-06-15", "out"}));
  EXPECT_EQ(sample.dir, "out");
  EXPECT_EQ(sample.sizes.users, 7u);
  EXPECT_EQ(sample.sizes.callers, 0u);
  EXPECT_EQ(sample.sizes.days, 3u);
  EXPECT_EQ(sample.sizes.bbses, 2u);
  EXPECT_EQ(sample.sizes.nodes, 255u);
  EXPECT_EQ(sample.settings.lastCallersLength(), 100);
  EXPECT_EQ(sample.settings.historyDays(), 30);  // the sample's own
  // Stops the test when there is no date, since the comparison below dereferences it.
  ASSERT_TRUE(sample.today);
  EXPECT_EQ(*sample.today, std::chrono::sys_days{std::chrono::year{2026} / 6 / 15});
}

// DIR stands after the options in some cases and before them in another, and must be found in both
// places. Without --layout the default applies, which the help has to name as well.
TEST(SetupArgumentsTest, SampleLayouts) {
  struct Case {
    std::vector<std::string> args;
    const char* layout;
    // Null where an earlier case already looks for the same layout's line.
    const char* helpLine;
  };
  const std::vector<Case> cases = {
      {{"sample", "out"}, "y2k", "                        y2k      Renegade Y2K\n"},
      {{"sample", "--layout", "1.19", "out"}, "1.19", "                        1.19     Renegade 1.19 to 1.40\n"},
      {{"sample", "out", "--layout=y2k-bbs"},
       "y2k-bbs",
       "                        y2k-bbs  Renegade Y2K with the BBS list in BBSLIST.BBS\n"},
      {{"sample", "--layout", "1.19", "--layout", "y2k", "out"}, "y2k", nullptr},  // the last one counts
  };
  const std::string help = setupUsage(HelpRequest::Topic::sample);
  EXPECT_NE(help.find("  --layout L          whose files the sample has (default y2k):\n"), std::string::npos) << help;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.layout);
    const auto sample = std::get<SampleRequest>(parseSetupArguments(c.args));
    EXPECT_EQ(sample.dir, "out");
    // Has to stop the test, as the next line reads through the pointer.
    ASSERT_NE(sample.layout, nullptr);
    EXPECT_EQ(sample.layout->name, c.layout);
    if (c.helpLine != nullptr) {
      EXPECT_NE(help.find(c.helpLine), std::string::npos) << help;
    }
  }
}

// The second sample case puts --help among valid options and a DIR: the request is for help all
// the same, and the DIR is dropped. The short form works both before and after a use.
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
    // std::get throws if a parser returned its own request instead of the help, so a wrong kind
    // fails here as well as a wrong topic.
    EXPECT_EQ(std::get<HelpRequest>(parseSetupArguments(c.args)).topic, c.topic);
  }
  for (auto topic : {HelpRequest::Topic::tool, HelpRequest::Topic::sample, HelpRequest::Topic::settings}) {
    const std::string text = setupUsage(topic);
    // With a start position of 0, rfind can match nowhere but at the very beginning, so 0 means
    // that the text starts with these words.
    EXPECT_EQ(text.rfind("Usage: webtally-setup ", 0), 0u);
    EXPECT_EQ(text.back(), '\n');
    // Measures each line without its line end; start then moves behind that line end. Text after
    // the last line end would go unmeasured, which is why the check above wants the text to close
    // with one.
    for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
      EXPECT_LE(end - start, 80u) << text.substr(start, end - start);
    }
  }
}

// First come the longest directories that still pass, then the refusals, each with its message in
// full.
TEST(SetupArgumentsTest, RefusesWhatWouldNotWork) {
  // The file's 120 characters, the added backslash among them.
  const std::string longest(kMaxDirectoryLength - 1, 'D');
  // 119 letters hold no separator, so one is added and the result fills the 120 characters
  // exactly.
  EXPECT_EQ(settingsFrom({"--renegade", longest, "--output", "o", "--templates", "t"}).settings.renegadePath(),
            longest + ownPathSeparator());
  // The slash is already there and nothing is added, so this too comes to 120.
  EXPECT_EQ(settingsFrom({"--renegade", longest + "/", "--output", "o", "--templates", "t"}).settings.renegadePath(),
            longest + "/");
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  // Control characters and a byte that is not UTF-8 have to come out escaped: a tab as \t and the
  // byte ff as \xff, while the two bytes of é stay as they are. --copy-templates belongs to
  // settings alone, so sample calls it unknown. Layout names must match in case, as "Y2K" shows.
  // The directory of 120 letters makes 121 with its ending, and so does the one that brings its
  // own slash.
  const std::vector<Case> cases = {
      {{}, "say what to do: sample or settings (see webtally-setup --help)"},
      {{"config"}, "unknown use 'config': sample or settings (see webtally-setup --help)"},
      {{"smaple", "x"}, "unknown use 'smaple' (did you mean sample?): sample or settings (see webtally-setup --help)"},
      {{"Setings"}, "unknown use 'Setings' (did you mean settings?): sample or settings (see webtally-setup --help)"},
      {{"s\xc3\xa9\tx\xff"}, "unknown use 's\xc3\xa9\\tx\\xff': sample or settings (see webtally-setup --help)"},
      {{"sample", "--uesrs", "5", "x"}, "unknown option '--uesrs' (did you mean --users?) (see --help)"},
      {{"sample", "--forse", "x"}, "unknown option '--forse' (did you mean --force?) (see --help)"},
      {{"sample", "--hlep", "x"}, "unknown option '--hlep' (did you mean --help?) (see --help)"},
      {{"sample", "--x\ny=1", "x"}, "unknown option '--x\\ny' (see --help)"},
      {{"sample", "a\tb", "c"}, "sample: only one DIR please, got 'a\\tb' and 'c'"},
      {{"sample", "--users", "1\n", "x"}, "--users wants a whole number from 0 to 10000000, not '1\\n'"},
      {{"sample"}, "sample: no DIR given (see webtally-setup sample --help)"},
      {{"sample", "a", "b"}, "sample: only one DIR please, got 'a' and 'b'"},
      {{"sample", "--users", "10000001", "x"}, "--users wants a whole number from 0 to 10000000, not '10000001'"},
      {{"sample", "--nodes=1x", "x"}, "--nodes wants a whole number from 0 to 10000000, not '1x'"},
      {{"sample", "--shown-days", "0", "x"}, "--shown-days wants a whole number from 1 to 100, not '0'"},
      {{"sample", "--today", "2038-01-01", "x"}, "--today wants a date YYYY-MM-DD from 1971 to 2037, not '2038-01-01'"},
      {{"sample", "--today", "2026-02-30", "x"}, "--today wants a date YYYY-MM-DD from 1971 to 2037, not '2026-02-30'"},
      {{"sample", "x", "--days"}, "--days needs a value"},
      {{"sample", "--copy-templates", "x"}, "unknown option '--copy-templates' (see --help)"},
      {{"sample", "--layout", "1.40", "x"}, "--layout wants y2k, 1.19 or y2k-bbs, not '1.40'"},
      {{"sample", "--layout=Y2K", "x"}, "--layout wants y2k, 1.19 or y2k-bbs, not 'Y2K'"},
      {{"settings", "--output", "o", "--templates", "t"},
       "settings: --renegade must be given (see webtally-setup settings --help)"},
      {{"settings"}, "settings: --renegade, --output, --templates must be given (see webtally-setup settings --help)"},
      {{"settings", "--renegade", "", "--output", "o", "--templates", "t"},
       "--renegade wants a directory, not an empty text"},
      {{"settings", "--renegade", longest + "X", "--output", "o", "--templates", "t"},
       "--renegade takes at most 120 characters, its closing / or \\ included, and '" + longest + "X' makes 121"},
      {{"settings", "--renegade", longest + "X/", "--output", "o", "--templates", "t"},
       "--renegade takes at most 120 characters, its closing / or \\ included, and '" + longest + "X/' makes 121"},
      {{"settings", "--user-prefix", "TOOLONGXX", "--renegade", "r", "--output", "o", "--templates", "t"},
       "--user-prefix takes at most 8 characters, and 'TOOLONGXX' has 9"},
      {{"settings", "--renegade", "r", "--output", "o", "--templates", "t", "--shown-callers", "101"},
       "--shown-callers wants a whole number from 1 to 100, not '101'"},
      {{"settings", "--force=yes", "--renegade", "r", "--output", "o", "--templates", "t"}, "--force takes no value"},
      {{"settings", "--renegade", "r", "--output", "o", "--templates", "t", "extra"},
       "settings: unexpected 'extra' (see webtally-setup settings --help)"},
      // An option written without its dashes.
      {{"settings", "--renegade", "r", "--output", "o", "templates", "t"},
       "settings: unexpected 'templates' (did you mean --templates?) (see webtally-setup settings --help)"},
      {{"settings", "--renegade", "r", "--output", "o", "--templates", "t", "--shown-calers", "5"},
       "unknown option '--shown-calers' (did you mean --shown-callers?) (see --help)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    // Only UsageError is caught; an exception of another type leaves the loop and fails the test
    // as a whole.
    try {
      parseSetupArguments(c.args);
      // Reached when the parser returned instead of throwing. It records the failure and lets the
      // remaining cases run.
      ADD_FAILURE() << "accepted";
    } catch (const UsageError& e) {
      // Compares the whole message, so the hint, the limits and the pointer to the right help are
      // all checked.
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
}

}  // namespace
}  // namespace webtally
