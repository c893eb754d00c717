// End-to-end tests of the settings editor in a real terminal: "webtally
// config" runs in a tmux pane on the sample BBS, each test once in a pane of
// 80x24 and once in one of 80x25, the tests press keys
// as a sysop would and read the screen back with its colours, then check the
// exit status, the exact bytes of webtally.cfg and that the terminal is
// handed back as it was found, on every way out.

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <string.h>
#include <sys/types.h>
#include <unistd.h>

#include "binary_runner.h"
#include "editor_run.h"
#include "tmux_session.h"

namespace fs = std::filesystem;

namespace {

using namespace editor_run;

// What a directory typed as a bare name ("TPL") is saved ending in.
const std::string kOwnSeparator(1, static_cast<char>(fs::path::preferred_separator));

// Each test runs in every size of kTerminalSizes.
class SettingsEditorTerminal : public ::testing::TestWithParam<TerminalSize> {};

INSTANTIATE_TEST_SUITE_P(Sizes, SettingsEditorTerminal, ::testing::ValuesIn(kTerminalSizes),
                         [](const ::testing::TestParamInfo<TerminalSize>& info) {
                           return "in" + sizeName(info.param);
                         });

// --- The menu --------------------------------------------------------------

TEST_P(SettingsEditorTerminal, DrawsTheMenuAndMovesTheLightbar) {
  REQUIRE_TMUX(tmux);
  struct Step {
    std::vector<std::string> keys;
    char barOn;
    bool fieldOpen;
  };
  // Every step changes what shows, so that the wait for it cannot be met
  // by the screen from before the keys.
  const std::vector<Step> steps = {
      {{"Down"}, 'B', false},
      {{"Down", "Down"}, 'D', false},
      {{"Up"}, 'C', false},
      {{"Up", "Up", "Up"}, 'A', false},  // the top stops it
      // Keys that mean nothing in the menu: none picks an item (their
      // codes could pass for letters) or moves the bar sideways.
      {{"Home", "End", "DC", "Right", "Left", "x", "Down"}, 'B', false},
      {{"Down", "Down", "Down", "Down", "Down", "Down", "Down", "Down", "Down"}, 'J', false},  // the bottom stops it
      {{"f"}, 'F', true},  // a hotkey moves the bar and opens the field
      {{"Escape"}, 'F', false},
      {{"Up", "Enter"}, 'E', true},  // Enter opens the item under the bar
      {{"Escape"}, 'E', false},
      {{"H"}, 'H', true},  // capitals are hotkeys too
      {{"Escape"}, 'H', false},
  };
  struct Colours {
    const char* name;
    bool noColour;
    bool forceColour;
  };
  // CLICOLOR_FORCE colours output that is no terminal; the editor is always
  // on one, and NO_COLOR keeps it plain even then.
  const std::vector<Colours> colourCases = {
      {"in colour", false, false},
      {"NO_COLOR set", true, false},
      {"NO_COLOR set, colour forced", true, true},
  };
  for (const Colours& colours : colourCases) {
    SCOPED_TRACE(colours.name);
    const bool noColour = colours.noColour;
    EditorRun run(*tmux, GetParam());
    const Settings settings = run.settings();
    run.start(bytesOf(settings), {.noColour = noColour, .forceColour = colours.forceColour});
    ASSERT_TRUE(run.waitForMenu());

    const PaneScreen first = run.pane().capture();
    EXPECT_EQ(rowsOf(first), menuScreen(settings, GetParam().rows)) << first.dump();
    EXPECT_TRUE(run.waitForQuery("#{alternate_on} #{cursor_flag}", "1 0"));  // own screen, no cursor in the menu
    if (noColour) {
      for (int r = 1; r <= first.rowCount(); ++r) {
        for (int c = 1; c <= 80; ++c) {
          const PaneCell& cell = first.cell(c, r);
          EXPECT_TRUE(cell.foreground == PaneCell::kDefaultColour && cell.background == PaneCell::kDefaultColour)
              << "colour at row " << r << ", column " << c;
        }
      }
    } else {
      // The title and the item letters stand out in bright white.
      EXPECT_EQ(first.cell(32, 2).foreground, 15);
      EXPECT_EQ(first.cell(2, 6).foreground, 15);
    }

    for (const Step& step : steps) {
      SCOPED_TRACE(::testing::PrintToString(step.keys));
      run.pane().keys(step.keys);
      const Item& on = item(step.barOn);
      PaneScreen screen;
      ASSERT_TRUE(run.waitUntil(
          [&](const PaneScreen& s) {
            return s.row(kHelpRow) == (step.fieldOpen ? helpRow(on.help) : "") &&
                   barredRows(s) == std::vector<int>{on.row} && allBarred(s, on.row, 1, 4);
          },
          std::string("the bar on ") + step.barOn, &screen));
      const int labelCells = 4 + static_cast<int>(std::string(on.label).size());
      EXPECT_TRUE(allBarred(screen, on.row, 1, labelCells)) << screen.dump();
      // An open field is barred over its whole width, a closed one not at all.
      const int width = on.row <= item('C').row ? 50 : 8;
      if (step.fieldOpen) {
        EXPECT_TRUE(allBarred(screen, on.row, kValueColumn, width));
        EXPECT_FALSE(anyBarred(screen, on.row, kValueColumn + width, 80 - kValueColumn - width + 1));
      } else {
        EXPECT_FALSE(anyBarred(screen, on.row, labelCells + 1, 80 - labelCells));
      }
      // The rest of the screen stays as it was drawn.
      std::vector<std::string> expected = menuScreen(settings, GetParam().rows);
      expected[kHelpRow - 1] = step.fieldOpen ? helpRow(on.help) : "";
      // The line below names the keys of what is being edited.
      expected[kHelpRow + 1] = step.fieldOpen ? kFieldHelp : kMenuHelp;
      EXPECT_EQ(rowsOf(screen), expected);
    }
  }
}

// --- Editing ---------------------------------------------------------------

TEST_P(SettingsEditorTerminal, FieldKeysEditInPlaceAndEscGivesBackTheOldValue) {
  REQUIRE_TMUX(tmux);
  struct Case {
    const char* name;
    std::vector<std::string> keys;
    std::string typed;  // after the keys
    std::string shown;
    int cursorColumn;  // 1-based, as the terminal counts
  };
  // Item D holds USERS in a field 8 wide from column 28; it opens with the
  // cursor after the text.
  const std::vector<Case> cases = {
      {"typed letters keep their case", {}, "ab", "USERSab", 35},
      {"backspace at the end", {"BSpace", "BSpace"}, "", "USE", 31},
      {"home then typing inserts at the start", {"Home"}, "x", "xUSERS", 29},
      {"delete takes the character under the cursor", {"Left", "Left", "DC"}, "", "USES", 31},
      {"backspace takes the one before it", {"Left", "Left", "BSpace"}, "", "USRS", 30},
      {"delete at the end takes nothing", {"DC"}, "k", "USERSk", 34},
      {"home and end", {"Home", "End"}, "z", "USERSz", 34},
      {"right stops at the end of the text", {"Right", "Right"}, "q", "USERSq", 34},
      {"left stops at the start", {"Home", "Left", "Left"}, "q", "qUSERS", 29},
      {"up and down stay in the field", {"Up", "Down"}, "k", "USERSk", 34},
      {"ctrl-y empties the field", {"Left", "C-y"}, "new", "new", 31},
      {"a full field takes no more", {}, "abcdefg", "USERSabc", 36},
      {"digits and punctuation", {"BSpace"}, "1-_", "USER1-_", 35},
  };
  EditorRun run(*tmux, GetParam());
  const Settings settings = run.settings();
  const std::string original = bytesOf(settings);
  run.start(original);
  ASSERT_TRUE(run.waitForMenu());
  const Item& d = item('D');

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(run.open('D'));
    if (!c.keys.empty()) run.pane().keys(c.keys);
    run.pane().type(c.typed);
    PaneScreen screen;
    ASSERT_TRUE(run.waitUntil([&](const PaneScreen& s) { return s.row(d.row) == itemRow(d, c.shown); },
                              "the field to show " + c.shown, &screen));
    EXPECT_TRUE(allBarred(screen, d.row, kValueColumn, 8));
    EXPECT_TRUE(run.waitForQuery("#{cursor_flag} #{cursor_x} #{cursor_y}",
                                 "1 " + std::to_string(c.cursorColumn - 1) + " " + std::to_string(d.row - 1)));
    run.pane().keys({"Escape"});
    ASSERT_TRUE(run.closed('D', "USERS"));
  }

  ASSERT_TRUE(run.question());
  run.pane().type("n");
  const std::optional<Ending> ending = run.finish();
  ASSERT_TRUE(ending);
  EXPECT_EQ(ending->status, 0);
  EXPECT_EQ(readFile(run.settingsFile()), original);
  run.expectTerminalRestored(*ending);
}

TEST_P(SettingsEditorTerminal, SavingChangesOnlyTheEditedFieldsAndAddsBackslashes) {
  REQUIRE_TMUX(tmux);
  EditorRun run(*tmux, GetParam());
  const Settings settings = run.settings();
  // Old bytes after the text of the fields left alone; the edited ones and
  // the template path (which gets its separator) have none, as a shorter
  // text may or may not clear them.
  const std::string original = bytesOf(
      settings, {cfg::outputPath, cfg::bbsListPrefix, cfg::lastCallersPrefix, cfg::nodeListPrefix, cfg::historyPrefix});
  run.start(original);
  ASSERT_TRUE(run.waitForMenu());
  EXPECT_TRUE(run.waitForQuery("#{alternate_on}", "1"));

  // The path to RENEGADE.DAT typed again without its backslash.
  std::string newPath = settings.renegadePath;
  if (!newPath.empty() && newPath.back() == '\\') newPath.pop_back();
  ASSERT_TRUE(run.open('A'));
  run.pane().keys({"C-y"});
  std::string lowerPath;
  for (char ch : newPath) lowerPath += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  run.pane().type(lowerPath);
  run.pane().keys({"Enter"});
  ASSERT_TRUE(run.closed('A', lowerPath));

  // The user prefix, with the field's help centred on row 22 meanwhile.
  ASSERT_TRUE(run.open('D'));
  run.pane().keys({"BSpace", "BSpace"});
  run.pane().type("mem");
  PaneScreen editing;
  ASSERT_TRUE(run.waitUntil([](const PaneScreen& s) { return s.row(item('D').row) == itemRow(item('D'), "USEmem"); },
                            "USEmem", &editing));
  EXPECT_EQ(editing.row(kHelpRow), helpRow(item('D').help));
  run.pane().keys({"Enter"});
  ASSERT_TRUE(run.closed('D', "USEmem"));

  // The two lengths take 1 to 100; anything else keeps the number before.
  struct NumberCase {
    char key;
    std::string typed;  // into the field emptied by Backspace
    std::string shown;
    // A number kept back says so on the help row.
    std::string notice = "";
  };
  const std::vector<NumberCase> numbers = {
      {'G', "55", "55"},
      {'G', "0", "55", "0 is not from 1 to 100: kept 55"},
      {'G', "101", "55", "101 is not from 1 to 100: kept 55"},
      {'G', "100", "100"},
      {'G', "", "100", "no number given: kept 100"},
      {'G', "1", "1"},
      {'G', "7x", "7"},
      {'I', "101", "30", "101 is not from 1 to 100: kept 30"},
      {'I', "42", "42"},
  };
  for (const NumberCase& n : numbers) {
    SCOPED_TRACE(std::string(1, n.key) + " typed \"" + n.typed + "\"");
    ASSERT_TRUE(run.open(n.key));
    run.pane().keys({"BSpace", "BSpace", "BSpace"});
    run.pane().type(n.typed);
    run.pane().keys({"Enter"});
    ASSERT_TRUE(run.closed(n.key, n.shown, n.notice));
  }

  // The bar starts on Yes, and Enter takes it.
  ASSERT_TRUE(run.question());
  ASSERT_TRUE(run.waitUntil([](const PaneScreen& s) { return questionBarOn(s, true); }, "the bar on Yes"));
  run.pane().keys({"Enter"});

  const std::optional<Ending> ending = run.finish();
  ASSERT_TRUE(ending);
  EXPECT_EQ(ending->status, 0);
  const std::string expected = webtally::TestRecord::from(original)
                                   .text(cfg::renegadePath, lowerPath + kOwnSeparator)
                                   .text(cfg::templatePath, settings.templatePath + kOwnSeparator)
                                   .text(cfg::userPrefix, "USEmem")
                                   .s16(cfg::lastCallersLength, 7)
                                   .s16(cfg::historyDays, 42)
                                   .bytes();
  EXPECT_EQ(readFile(run.settingsFile()), expected);
  EXPECT_EQ(run.bbsFiles(), run.bbsFilesBefore());  // no temporary file left behind

  // The normal screen is back with the report below the banner.
  const std::vector<std::string> rows = rowsOf(ending->screen);
  const std::vector<std::string> top = {kBanner[0], kBanner[1], kBanner[2], "", "settings saved."};
  EXPECT_EQ(std::vector<std::string>(rows.begin(), rows.begin() + 5), top) << ending->screen.dump();
  expectNoEditorLeft(ending->screen);
  run.expectTerminalRestored(*ending);
}

TEST_P(SettingsEditorTerminal, SaveQuestionAnswers) {
  REQUIRE_TMUX(tmux);
  struct Move {
    const char* key;
    bool barOnYes;  // after the key
  };
  struct Case {
    const char* name;
    std::vector<Move> moves;
    const char* answer;
    bool saved;
  };
  const std::vector<Case> cases = {
      {"Y", {}, "Y", true},
      {"n", {}, "n", false},
      {"Enter with the bar moved to No", {{"Right", false}}, "Enter", false},
      {"both arrows move the bar", {{"Left", false}, {"Right", true}}, "Enter", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditorRun run(*tmux, GetParam());
    // Saving adds the backslashes the two directories lack.
    Settings settings = run.settings();
    settings.outputPath = "WWW";
    const std::string original = bytesOf(settings);
    run.start(original);
    ASSERT_TRUE(run.waitForMenu());
    ASSERT_TRUE(run.question());
    ASSERT_TRUE(run.waitUntil([](const PaneScreen& s) { return questionBarOn(s, true); }, "the bar on Yes"));
    for (const Move& m : c.moves) {
      run.pane().keys({m.key});
      ASSERT_TRUE(run.waitUntil([&](const PaneScreen& s) { return questionBarOn(s, m.barOnYes); },
                                std::string("the bar after ") + m.key));
    }
    run.pane().keys({c.answer});

    const std::optional<Ending> ending = run.finish();
    ASSERT_TRUE(ending);
    EXPECT_EQ(ending->status, 0);
    webtally::TestRecord expected = webtally::TestRecord::from(original);
    if (c.saved)
      expected.text(cfg::outputPath, "WWW" + kOwnSeparator)
          .text(cfg::templatePath, settings.templatePath + kOwnSeparator);
    EXPECT_EQ(readFile(run.settingsFile()), expected.bytes());
    const std::vector<std::string> rows = rowsOf(ending->screen);
    const std::vector<std::string> banner = {kBanner[0], kBanner[1], kBanner[2], ""};
    EXPECT_EQ(std::vector<std::string>(rows.begin(), rows.begin() + 4), banner) << ending->screen.dump();
    // What became of the settings is said either way.
    const std::string report = c.saved ? "settings saved." : "settings not saved.";
    EXPECT_NE(std::find(rows.begin(), rows.end(), report), rows.end()) << ending->screen.dump();
    expectNoEditorLeft(ending->screen);
    run.expectTerminalRestored(*ending);
  }
}

TEST_P(SettingsEditorTerminal, EachFieldNamesItsOwnKeysAndAKeptNumberSaysSo) {
  REQUIRE_TMUX(tmux);
  EditorRun run(*tmux, GetParam());
  const Settings settings = run.settings();
  const std::string original = bytesOf(settings);
  run.start(original);
  ASSERT_TRUE(run.waitForMenu());

  // A number field takes no Ctrl+Y and does not offer it: typed after it,
  // 15 follows the old number, and Enter keeps that number with a word.
  const std::string old = std::to_string(settings.lastCallersLength);
  ASSERT_TRUE(run.open('G'));
  ASSERT_TRUE(
      run.waitUntil([](const PaneScreen& s) { return s.row(kHelpRow + 2) == kNumberHelp; }, "the number field's keys"));
  run.pane().keys({"C-y"});
  run.pane().type("15");
  ASSERT_TRUE(run.waitUntil([&](const PaneScreen& s) { return s.row(item('G').row) == itemRow(item('G'), old + "15"); },
                            old + "15"));
  run.pane().keys({"Enter"});
  const std::string notice = old + "15 is not from 1 to 100: kept " + old;
  ASSERT_TRUE(run.closed('G', old, notice));
  PaneScreen kept = run.pane().capture();
  const int from = static_cast<int>((80 - notice.size()) / 2);
  EXPECT_TRUE(isRed(kept.cell(from, kHelpRow).foreground) && isRed(kept.cell(from + 1, kHelpRow).foreground))
      << kept.dump();

  // A text field takes Ctrl+Y and says so; opening it clears the notice.
  ASSERT_TRUE(run.open('D'));
  ASSERT_TRUE(
      run.waitUntil([](const PaneScreen& s) { return s.row(kHelpRow + 2) == kFieldHelp; }, "the text field's keys"));
  run.pane().keys({"Escape"});
  ASSERT_TRUE(run.closed('D', settings.userPrefix));

  ASSERT_TRUE(run.question());
  run.pane().type("n");
  const std::optional<Ending> ending = run.finish();
  ASSERT_TRUE(ending);
  EXPECT_EQ(ending->status, 0);
  EXPECT_EQ(readFile(run.settingsFile()), original);
}

TEST_P(SettingsEditorTerminal, TheSaveQuestionTakenBackStartsOnYesWhenAskedAgain) {
  REQUIRE_TMUX(tmux);
  EditorRun run(*tmux, GetParam());
  Settings settings = run.settings();
  settings.outputPath = "WWW";
  const std::string original = bytesOf(settings);
  run.start(original);
  ASSERT_TRUE(run.waitForMenu());
  ASSERT_TRUE(run.question());
  run.pane().keys({"Right"});
  ASSERT_TRUE(run.waitUntil([](const PaneScreen& s) { return questionBarOn(s, false); }, "the bar on No"));
  // Esc takes the question back: the menu as it was left.
  run.pane().keys({"Escape"});
  ASSERT_TRUE(run.waitUntil([](const PaneScreen& s) { return s.row(kQuestionRow).empty() && barOnlyOn(s, item('A')); },
                            "the menu again"));
  ASSERT_TRUE(run.question());
  ASSERT_TRUE(run.waitUntil([](const PaneScreen& s) { return questionBarOn(s, true); }, "the bar on Yes again"));
  run.pane().keys({"Enter"});

  const std::optional<Ending> ending = run.finish();
  ASSERT_TRUE(ending);
  EXPECT_EQ(ending->status, 0);
  EXPECT_EQ(readFile(run.settingsFile()), webtally::TestRecord::from(original)
                                              .text(cfg::outputPath, "WWW" + kOwnSeparator)
                                              .text(cfg::templatePath, settings.templatePath + kOwnSeparator)
                                              .bytes());
  run.expectTerminalRestored(*ending);
}

TEST_P(SettingsEditorTerminal, PathsBeyondAsciiShowAndAreStoredAsTheSystemNamesThem) {
  REQUIRE_TMUX(tmux);
  EditorRun run(*tmux, GetParam());
  Settings settings = run.settings();
  // As webtally-setup writes one on Linux (UTF-8, with letters code page
  // 437 lacks: a Latin one shows as its plain letter, another as ?), and as
  // a DOS program wrote one (code page 437).
  settings.outputPath = "WWW/p\xc3\xa1gin\xc3\xa1s\xc3\xb8\xd0\xb6/";
  settings.templatePath = "T\x82PL/";
  const std::string original = bytesOf(settings);
  run.start(original);
  ASSERT_TRUE(run.waitForMenu());
  PaneScreen menu;
  ASSERT_TRUE(run.waitUntil(
      [](const PaneScreen& s) {
        return s.row(item('B').row) == itemRow(item('B'), "WWW/p\xc3\xa1gin\xc3\xa1so?/") &&
               s.row(item('C').row) == itemRow(item('C'), "T\xc3\xa9PL/");
      },
      "both paths as their letters", &menu));

  // The same letter typed into each is stored in the path's own form.
  ASSERT_TRUE(run.open('B'));
  run.pane().type("\xc3\xa9");
  run.pane().keys({"Enter"});
  ASSERT_TRUE(run.closed('B', "WWW/p\xc3\xa1gin\xc3\xa1so?/\xc3\xa9"));
  ASSERT_TRUE(run.open('C'));
  run.pane().type("\xc3\xa9");
  run.pane().keys({"Enter"});
  ASSERT_TRUE(run.closed('C', "T\xc3\xa9PL/\xc3\xa9"));
  ASSERT_TRUE(run.question());
  run.pane().type("y");

  const std::optional<Ending> ending = run.finish();
  ASSERT_TRUE(ending);
  EXPECT_EQ(ending->status, 0);
  EXPECT_EQ(readFile(run.settingsFile()),
            webtally::TestRecord::from(original)
                .text(cfg::outputPath, "WWW/p\xc3\xa1gin\xc3\xa1s\xc3\xb8\xd0\xb6/\xc3\xa9/")
                .text(cfg::templatePath, "T\x82PL/\x82/")
                .bytes());
}

TEST_P(SettingsEditorTerminal, SavingThroughALinkedSettingsFileKeepsTheLink) {
  REQUIRE_TMUX(tmux);
  EditorRun run(*tmux, GetParam());
  // The sysop keeps webtally.cfg elsewhere, readable by nobody else, and
  // links to it from the BBS directory.
  const fs::path kept = run.file("kept") / "webtally.cfg";
  writeFile(kept, "");
  fs::permissions(kept, fs::perms::owner_read | fs::perms::owner_write);
  fs::remove(run.settingsFile());
  fs::create_symlink(kept, run.settingsFile());
  Settings settings = run.settings();
  settings.outputPath = "WWW";
  const std::string original = bytesOf(settings);
  run.start(original);  // written through the link
  ASSERT_TRUE(run.waitForMenu());
  ASSERT_TRUE(run.question());
  run.pane().keys({"Y"});

  const std::optional<Ending> ending = run.finish();
  ASSERT_TRUE(ending);
  EXPECT_EQ(ending->status, 0);
  ASSERT_TRUE(fs::is_symlink(run.settingsFile()));
  EXPECT_EQ(fs::read_symlink(run.settingsFile()), kept);
  EXPECT_EQ(readFile(kept), webtally::TestRecord::from(original)
                                .text(cfg::outputPath, "WWW" + kOwnSeparator)
                                .text(cfg::templatePath, settings.templatePath + kOwnSeparator)
                                .bytes());
  EXPECT_EQ(fs::status(kept).permissions(), fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(run.bbsFiles(), run.bbsFilesBefore());  // no temporary file beside the link
  std::vector<std::string> keptNames;
  for (const auto& entry : fs::directory_iterator(kept.parent_path())) keptNames.push_back(entry.path().filename());
  EXPECT_EQ(keptNames, std::vector<std::string>{"webtally.cfg"});  // nor beside the file
  run.expectTerminalRestored(*ending);
}

// --- Ways out without saving -----------------------------------------------

TEST_P(SettingsEditorTerminal, InterruptsSaveNothingAndRestoreTheTerminal) {
  REQUIRE_TMUX(tmux);
  enum class Where { field, menu, question };
  struct Case {
    const char* name;
    Where where;
    int signal;  // 0: Ctrl-C typed
    int status;
    std::string cause;
  };
  const std::vector<Case> cases = {
      {"Ctrl-C typed in a field", Where::field, 0, 130, "Ctrl-C"},
      {"SIGINT in the menu", Where::menu, SIGINT, 130, "SIGINT"},
      {"SIGTERM at the save question", Where::question, SIGTERM, 143, "SIGTERM"},
      {"SIGHUP in a field", Where::field, SIGHUP, 129, "SIGHUP"},
      {"SIGQUIT in the menu", Where::menu, SIGQUIT, 131, "SIGQUIT"},
      {"SIGUSR1 in a field", Where::field, SIGUSR1, 138, "SIGUSR1"},
      {"SIGALRM at the save question", Where::question, SIGALRM, 142, "SIGALRM"},
      {"SIGUSR2 in the menu", Where::menu, SIGUSR2, 128 + SIGUSR2, "SIGUSR2"},
      {"SIGXCPU in a field", Where::field, SIGXCPU, 128 + SIGXCPU, "SIGXCPU"},
      {"SIGPROF at the save question", Where::question, SIGPROF, 128 + SIGPROF, "SIGPROF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditorRun run(*tmux, GetParam());
    const std::string original = bytesOf(run.settings());
    run.start(original);
    ASSERT_TRUE(run.waitForMenu());
    // A change made first, which must not reach the file.
    ASSERT_TRUE(run.replaceValue('D', "zz"));
    if (c.where == Where::field) {
      ASSERT_TRUE(run.open('E'));
    } else if (c.where == Where::question) {
      ASSERT_TRUE(run.question());  // the cursor is hidden here
    }

    if (c.signal == 0) {
      run.pane().keys({"C-c"});
    } else {
      ASSERT_EQ(::kill(run.pid(), c.signal), 0);
    }
    const std::optional<Ending> ending = run.finish();
    ASSERT_TRUE(ending);
    EXPECT_EQ(ending->status, c.status);
    EXPECT_EQ(readFile(run.settingsFile()), original);
    EXPECT_EQ(run.bbsFiles(), run.bbsFilesBefore());
    EXPECT_EQ(ending->screen.row(5), "settings editor stopped by " + c.cause + "; nothing saved.")
        << ending->screen.dump();
    expectNoEditorLeft(ending->screen);
    run.expectTerminalRestored(*ending);
  }
}

TEST(SettingsEditorTerminalSize, RefusesToStartWithoutAFullSizedTerminal) {
  REQUIRE_TMUX(tmux);
  const std::string need = "the settings editor needs a terminal";
  struct Case {
    const char* name;
    int columns;
    int rows;
    std::string redirect;
    std::string message;
  };
  // A refusal for the size stands on one line of the terminal it refuses.
  const std::string small = "the settings editor needs at least 80x24, and this terminal is ";
  const std::vector<Case> cases = {
      {"70x20", 70, 20, "", small + "70x20!"},
      {"one column short", 79, 25, "", small + "79x25!"},
      {"79x24", 79, 24, "", small + "79x24!"},
      {"one row short", 80, 23, "", small + "80x23!"},
      {"standard input from /dev/null", 80, 25, "< /dev/null", need + ", and standard input is not one!"},
      {"standard output to a file", 80, 25, "> ../output-file", need + ", and standard output is not one!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditorRun run(*tmux);
    const std::string original = bytesOf(run.settings());
    run.start(original, {.columns = c.columns, .rows = c.rows, .redirect = c.redirect});
    const std::optional<Ending> ending = run.finish();
    ASSERT_TRUE(ending);
    EXPECT_EQ(ending->status, 255);
    EXPECT_EQ(readFile(run.settingsFile()), original);

    // The program wrote to the terminal, or to the file it was given, and
    // never switched to a screen of its own.
    std::string written;
    if (c.redirect.find('>') != std::string::npos) {
      // The problem goes to standard error, still the terminal; the file
      // gets the banner only.
      written = readFile(run.file("output-file"));
      EXPECT_EQ(written.find(c.message), std::string::npos) << written;
      const PaneScreen joined = run.pane().captureJoined();
      EXPECT_NE(joined.dump().find(c.message), std::string::npos) << joined.dump();
    } else {
      // As the terminal shows it, not joined: a wrapped message fails.
      const PaneScreen shown = run.pane().capture();
      EXPECT_EQ(shown.row(5), c.message) << shown.dump();
      ASSERT_TRUE(run.waitForOutput());
      written = readFile(run.file("output"));
    }
    EXPECT_EQ(written.find("\x1b[?1049h"), std::string::npos);
    EXPECT_EQ(written.find("\x1b[2J"), std::string::npos);
    run.expectTerminalRestored(*ending);
  }
}

// --- A resized terminal ----------------------------------------------------

TEST_P(SettingsEditorTerminal, RedrawsWhenTheTerminalIsResized) {
  REQUIRE_TMUX(tmux);
  EditorRun run(*tmux, GetParam());
  run.start(bytesOf(run.settings()));
  ASSERT_TRUE(run.waitForMenu());
  ASSERT_TRUE(run.open('E'));
  run.pane().type("ab");
  PaneScreen before;
  ASSERT_TRUE(run.waitUntil([](const PaneScreen& s) { return s.row(item('E').row) == itemRow(item('E'), "BBSLISTa"); },
                            "BBSLISTa", &before));
  // The cursor after the full field, in column 36 of row 9.
  const std::string cursor = "1 35 8";
  ASSERT_TRUE(run.waitForQuery("#{cursor_flag} #{cursor_x} #{cursor_y}", cursor));

  // A smaller terminal shows a notice on one line that fits it instead of
  // a cropped screen; the editor draws it all again once the size is back,
  // and the field goes on taking keys.
  struct Smaller {
    int columns;
    int rows;
    std::string notice;
  };
  const std::vector<Smaller> smaller = {
      {50, 15, "needs 80x24, has 50x15"},
      {80, 23, "the settings editor needs 80x24 and this terminal has 80x23: make it larger"},
      {79, 30, "the settings editor needs 80x24 and this terminal has 79x30: make it larger"},
  };
  for (const Smaller& size : smaller) {
    SCOPED_TRACE(size.notice);
    run.pane().resize(size.columns, size.rows);
    EXPECT_EQ(run.pane().query("#{pane_width}x#{pane_height}"),
              std::to_string(size.columns) + "x" + std::to_string(size.rows));
    PaneScreen notice;
    EXPECT_TRUE(run.waitUntil(
        [&](const PaneScreen& s) {
          for (int r = 2; r <= s.rowCount(); ++r) {
            if (!s.row(r).empty()) return false;
          }
          return s.row(1) == size.notice;
        },
        "the notice alone", &notice));
  }
  run.pane().resize(GetParam().columns, GetParam().rows);
  ASSERT_TRUE(run.waitUntil([&](const PaneScreen& s) { return look(s) == look(before); }, "the redrawn screen"));
  EXPECT_TRUE(run.waitForQuery("#{cursor_flag} #{cursor_x} #{cursor_y}", cursor));
  run.pane().keys({"BSpace", "Enter"});
  ASSERT_TRUE(run.closed('E', "BBSLIST"));
}

// --- Suspended and continued -----------------------------------------------

TEST_P(SettingsEditorTerminal, SuspendGivesTheTerminalBackAndContinueRedrawsIt) {
  REQUIRE_TMUX(tmux);
  enum class Where { menu, field, question };
  struct Case {
    const char* name;
    Where where;
    // SIGTSTP is the editor's to handle; SIGSTOP stops it where it stands,
    // with its screen and raw mode left to whatever runs meanwhile.
    int signal;
  };
  const std::vector<Case> cases = {
      {"SIGTSTP in the menu", Where::menu, SIGTSTP},
      {"SIGTSTP in a field", Where::field, SIGTSTP},
      {"SIGTSTP at the save question", Where::question, SIGTSTP},
      {"SIGSTOP in a field, the screen drawn over meanwhile", Where::field, SIGSTOP},
  };
  const std::string cursorFormat = "#{cursor_flag} #{cursor_x} #{cursor_y}";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditorRun run(*tmux, GetParam());
    const Settings settings = run.settings();
    const std::string original = bytesOf(settings);
    run.start(original, {.jobControl = true});
    ASSERT_TRUE(run.waitForMenu());
    ASSERT_TRUE(run.replaceValue('D', "zz"));
    PaneScreen before;
    if (c.where == Where::field) {
      ASSERT_TRUE(run.open('E'));
      run.pane().type("q");
      ASSERT_TRUE(
          run.waitUntil([](const PaneScreen& s) { return s.row(item('E').row) == itemRow(item('E'), "BBSLISTq"); },
                        "BBSLISTq", &before));
    } else if (c.where == Where::question) {
      ASSERT_TRUE(run.question());
      ASSERT_TRUE(run.waitUntil([](const PaneScreen& s) { return questionBarOn(s, true); }, "the bar on Yes", &before));
    } else {
      before = run.pane().capture();
    }
    const std::string cursor = run.pane().query(cursorFormat);

    ASSERT_EQ(::kill(run.pid(), c.signal), 0);
    ASSERT_TRUE(run.waitForStop());
    if (c.signal == SIGTSTP) {
      // The shell has its terminal as it gave it: line mode with echo, the
      // normal screen with the banner, the cursor shown.
      EXPECT_EQ(readFile(run.file("stty-stopped")), run.sttyBefore());
      EXPECT_EQ(run.pane().query(kModes), run.modesBefore());
      const PaneScreen stopped = run.pane().capture();
      EXPECT_EQ(stopped.row(1), kBanner[0]) << stopped.dump();
      expectNoEditorLeft(stopped);
    } else {
      const std::string tty = run.pane().query("#{pane_tty}");
      const int fd = ::open(tty.c_str(), O_WRONLY | O_NOCTTY);
      ASSERT_GE(fd, 0) << tty;
      const std::string scribble = "\x1b[2J\x1b[Hdrawn over";
      EXPECT_EQ(::write(fd, scribble.data(), scribble.size()), static_cast<ssize_t>(scribble.size()));
      ::close(fd);
      ASSERT_TRUE(run.waitUntil([](const PaneScreen& s) { return s.row(1) == "drawn over"; }, "the scribble"));
    }

    // Back in the foreground: the whole editor again, just as it was, in raw
    // mode (the keys below arrive one by one, without echo).
    run.resume();
    ASSERT_TRUE(run.waitUntil([&](const PaneScreen& s) { return look(s) == look(before); }, "the redrawn editor"));
    EXPECT_TRUE(run.waitForQuery(cursorFormat, cursor));
    EXPECT_EQ(run.pane().query("#{alternate_on}"), "1");
    if (c.where == Where::field) {
      run.pane().keys({"Enter"});
      ASSERT_TRUE(run.closed('E', "BBSLISTq"));
    }
    if (c.where != Where::question) {
      ASSERT_TRUE(run.question());
    }
    run.pane().type("y");

    const std::optional<Ending> ending = run.finish();
    ASSERT_TRUE(ending);
    EXPECT_EQ(ending->status, 0);
    webtally::TestRecord expected = webtally::TestRecord::from(original);
    expected.text(cfg::userPrefix, "zz").text(cfg::templatePath, settings.templatePath + kOwnSeparator);
    if (c.where == Where::field) expected.text(cfg::bbsListPrefix, "BBSLISTq");
    EXPECT_EQ(readFile(run.settingsFile()), expected.bytes());
    const std::vector<std::string> rows = rowsOf(ending->screen);
    EXPECT_NE(std::find(rows.begin(), rows.end(), "settings saved."), rows.end()) << ending->screen.dump();
    expectNoEditorLeft(ending->screen);
    run.expectTerminalRestored(*ending);
  }
}

// --- A signal while saving -------------------------------------------------

TEST_P(SettingsEditorTerminal, SignalWhileSavingKeepsTheOldFileAndLeavesNoTemporaryFile) {
  REQUIRE_TMUX(tmux);
  // The signals the editor itself answers while it waits for a key; once
  // it has given the terminal back to save, they must remove the temporary
  // file before they end the process.
  const std::vector<int> signals = {SIGTERM, SIGINT, SIGHUP, SIGUSR2, SIGXCPU, SIGPROF};
  for (int signal : signals) {
    SCOPED_TRACE(strsignal(signal));
    EditorRun run(*tmux, GetParam());
    const std::string original = bytesOf(run.settings());
    std::vector<std::string> env;
    for (const auto& [name, value] : signalAtFlush(signal)) env.push_back(name + "=" + value);
    run.start(original, {.programEnv = env});
    ASSERT_TRUE(run.waitForMenu());
    ASSERT_TRUE(run.replaceValue('D', "zz"));
    ASSERT_TRUE(run.question());
    run.pane().type("y");

    const std::optional<Ending> ending = run.finish();
    ASSERT_TRUE(ending);
    EXPECT_EQ(ending->status, 128 + signal);
    EXPECT_EQ(readFile(run.settingsFile()), original);
    EXPECT_EQ(run.bbsFiles(), run.bbsFilesBefore());
    const std::vector<std::string> rows = rowsOf(ending->screen);
    EXPECT_EQ(std::find(rows.begin(), rows.end(), "settings saved."), rows.end()) << ending->screen.dump();
    expectNoEditorLeft(ending->screen);
    run.expectTerminalRestored(*ending);
  }
}

TEST_P(SettingsEditorTerminal, ASignalJustAfterTheSaveStillHasTheSaveReported) {
  REQUIRE_TMUX(tmux);
  // webtally.cfg has been replaced when the signal comes: the save is what
  // happened, so it is said, and the run ends as a save does.
  const std::vector<int> signals = {SIGTERM, SIGINT, SIGHUP, SIGUSR2};
  for (int signal : signals) {
    SCOPED_TRACE(strsignal(signal));
    EditorRun run(*tmux, GetParam());
    const Settings settings = run.settings();
    const std::string original = bytesOf(settings);
    std::vector<std::string> env;
    for (const auto& [name, value] : signalAfterRename(signal)) env.push_back(name + "=" + value);
    run.start(original, {.programEnv = env});
    ASSERT_TRUE(run.waitForMenu());
    ASSERT_TRUE(run.replaceValue('D', "zz"));
    ASSERT_TRUE(run.question());
    run.pane().type("y");

    const std::optional<Ending> ending = run.finish();
    ASSERT_TRUE(ending);
    EXPECT_EQ(ending->status, 0);
    webtally::TestRecord expected = webtally::TestRecord::from(original);
    expected.text(cfg::userPrefix, "zz").text(cfg::templatePath, settings.templatePath + kOwnSeparator);
    EXPECT_EQ(readFile(run.settingsFile()), expected.bytes());
    const std::vector<std::string> rows = rowsOf(ending->screen);
    EXPECT_NE(std::find(rows.begin(), rows.end(), "settings saved."), rows.end()) << ending->screen.dump();
    expectNoEditorLeft(ending->screen);
    run.expectTerminalRestored(*ending);
  }
}

}  // namespace
