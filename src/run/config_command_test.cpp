/*
 * Plays scripted keys into the settings editor on a screen and a file system held in memory, then
 * compares the bytes of webtally.cfg, the rows the editor drew and how often the full-screen
 * session was opened and closed. The fixture holds the same settings twice, as the file and as the
 * loaded record in ctx, and SetUp fills both from the string in original. Tests that run the
 * editor more than once put back what the run before used up, above all the key script.
 */
#include "run/config_command.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/process_exit.h"
#include "platform/system_commands.h"
#include "run/run_context.h"
#include "run/settings_file.h"
#include "support/editor_fixture.h"
#include "support/fake_environment.h"
#include "support/fake_full_screen.h"
#include "support/fixed_clock.h"
#include "support/memory_file_system.h"
#include "support/record_builder.h"
#include "support/renegade_files.h"
#include "support/screen_text.h"
#include "support/text_console.h"

namespace webtally {
namespace {

namespace cfg = renegade_files::cfg;

using namespace testing_support;

// A settings file with every field set, laid out at the file's offsets.
// Bytes past a field's text (200) are kept as they were.
std::string settingsFile() {
  // The Renegade path lacks its closing backslash and the template path is empty, so a save has
  // one path to complete and one to leave alone. Byte 200 shows whether a save carries along bytes
  // that no field's text covers.
  return TestRecord(cfg::size)
      .text(cfg::renegadePath, "C:\\RG")
      .text(cfg::outputPath, "C:\\RG\\WWW\\")
      .text(cfg::templatePath, "")
      .s16(cfg::lastCallersLength, 10)
      .s16(cfg::dailyStatsLength, 30)
      .text(cfg::userPrefix, "USERS")
      .text(cfg::bbsListPrefix, "BBSLIST")
      .text(cfg::lastCallersPrefix, "LASTCALL")
      .text(cfg::nodeListPrefix, "NODELIST")
      .text(cfg::historyPrefix, "HISTORY")
      .u8(200, 0x7F)
      .bytes();
}

// Keys of the script; extended keys are written with extended().
constexpr std::uint8_t kEnter = 13, kEsc = 27, kBackspace = 8;

// The order of the members matters: fs takes env, ctx takes the services, and keys refers to the
// keyboard inside fullScreen, so each comes after what it uses. As keys is a reference, assigning
// a new ScriptedKeyboard to it replaces the script the editor will read.
class ConfigCommandTest : public ::testing::Test {
 protected:
  FakeEnvironment env;
  MemoryFileSystem fs{env, "/bbs"};
  FixedClock clock{{2004, 7, 4}};
  TextConsole console;
  FakeFullScreen fullScreen;
  // The command uses the services and the settings of its context, so the system record can stay
  // blank.
  RunContext ctx{{console, fs, env, clock, fullScreen}, SettingsRecord{}, SystemRecord{}, ""};
  std::string original = settingsFile();
  ScriptedKeyboard& keys = fullScreen.keys;

  void SetUp() override {
    // File and loaded settings have to agree, because the command edits the record it is given and
    // does not read the file first. A test that changes original calls SetUp again to bring both
    // in step.
    fs.addFile("webtally.cfg", original);
    for (std::size_t i = 0; i < original.size(); ++i) ctx.settings.bytes()[i] = static_cast<std::uint8_t>(original[i]);
  }

  // Runs the editor to its end; gives the exit it ended with.
  ProcessExit run() {
    try {
      runConfigCommand(ctx);
    } catch (const ProcessExit& exit) {
      return exit;
    }
    ADD_FAILURE() << "the editor returned";
    return ProcessExit(-1, "", 0, ProcessExit::Style::plain);
  }

  std::string saved() const { return fs.contents("/bbs/webtally.cfg").value_or("<missing>"); }
  // The original file as any save leaves it: the Renegade directory ends in
  // a backslash, the empty template directory stays empty.
  std::string savedUnchanged() const { return TestRecord::from(original).text(cfg::renegadePath, "C:\\RG\\").bytes(); }
};

TEST_F(ConfigCommandTest, ScreenOfTheTenSettings) {
  std::vector<std::string> rows;
  // Called each time the editor reads a key, with the number of the read from 0. The rows are
  // copied here because the Screen lives inside runConfigCommand and is cleared before the session
  // ends.
  keys.onRead([&](std::size_t read) {
    if (read != 0) return;
    for (int row = 1; row <= Screen::kRows; ++row) rows.push_back(rowTextTrimmed(*fullScreen.model, row));
    EXPECT_FALSE(fullScreen.model->cursorVisible());
  });
  // Esc leaves the menu and n answers the question whether to save.
  keys.code(kEsc).code('n');
  run();
  ASSERT_EQ(rows.size(), 25u);
  // rows counts from 0 and the screen from 1, so this is screen row 2. The title follows 10 + 1 +
  // 20 = 31 characters and so fills columns 32 to 46.
  EXPECT_EQ(rows[1],
            std::string(10, ' ') + "\xFA" + std::string(20, ' ') + "webtally config" + std::string(23, ' ') + "\xFA");
  const std::vector<std::string> items = {
      "[A] path to RENEGADE.DAT : C:\\RG",  "[B] output stats files to: C:\\RG\\WWW\\",
      "[C] template path        :",         "[D] user template prefix : USERS",
      "[E] bbslist prefix       : BBSLIST", "[F] last callers prefix  : LASTCALL",
      "[G] last callers length  : 10",      "[H] nodelist prefix      : NODELIST",
      "[I] daily stats length   : 30",      "[J] bbs history prefix   : HISTORY",
  };
  // Item A is on screen row 5 and item J on row 14. Trailing blanks are trimmed, so the empty
  // template path ends at its colon.
  for (std::size_t i = 0; i < items.size(); ++i) {
    SCOPED_TRACE(items[i]);
    EXPECT_EQ(rows[4 + i], items[i]);
  }
  EXPECT_EQ(rows[23], " help: [arrow keys]=move lightbar [enter/hotkey]=select item [esc]=quit menu");
  // Screen row 22 is for the help of a single item and stays empty while the menu is waiting.
  EXPECT_EQ(rows[21], "");
  // A terminal of 24 rows shows the whole editor.
  EXPECT_EQ(rows[24], "");
}

TEST_F(ConfigCommandTest, HelpLineShowsTheKeysOfWhatIsBeingEdited) {
  const std::string menuLine = " help: [arrow keys]=move lightbar [enter/hotkey]=select item [esc]=quit menu";
  const std::string fieldLine = std::string(9, ' ') + "help: [enter]=keep [esc]=give back [ctrl+y]=empty the field";
  // A number field does not take Ctrl+Y, and does not offer it.
  const std::string numberLine = std::string(22, ' ') + "help: [enter]=keep [esc]=give back";
  struct Seen {
    std::string itemHelp;
    std::string helpLine;
    std::string bottomRow;
  };
  std::vector<Seen> seen;
  // Records the screen as it stands before each key is taken, so entry i shows what the keys
  // before i led to. The script has seven keys: a, x, Enter, g, Esc, Esc and n, hence seven
  // entries.
  keys.onRead([&](std::size_t) {
    seen.push_back({rowTextTrimmed(*fullScreen.model, 22), rowTextTrimmed(*fullScreen.model, 24),
                    rowTextTrimmed(*fullScreen.model, 25)});
  });
  // Into the path field and out with Enter, into a number and out with Esc.
  keys.type("a").type("x").code(kEnter).type("g").code(kEsc).code(kEsc).type("n");
  run();
  const std::string pathHelp = std::string(21, ' ') + "path to your RENEGADE.DAT (eg c:\\rg)";
  const std::string numberHelp = std::string(19, ' ') + "how many last callers should be listed?";
  const std::vector<Seen> expected = {
      {"", menuLine, ""},            // the menu
      {pathHelp, fieldLine, ""},     // field A opened
      {pathHelp, fieldLine, ""},     // x typed
      {"", menuLine, ""},            // back in the menu
      {numberHelp, numberLine, ""},  // field G opened
      {"", menuLine, ""},            // back in the menu
      {"", menuLine, ""},            // Save Configuration?
  };
  // Stops the test on a different number of reads, since the loop below indexes both vectors by
  // the same i.
  ASSERT_EQ(seen.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE("key " + std::to_string(i));
    EXPECT_EQ(seen[i].itemHelp, expected[i].itemHelp);
    EXPECT_EQ(seen[i].helpLine, expected[i].helpLine);
    EXPECT_EQ(seen[i].bottomRow, expected[i].bottomRow);
  }
}

TEST_F(ConfigCommandTest, KeyScriptToSavedBytes) {
  struct Case {
    const char* name;
    void (*script)(ScriptedKeyboard&);
    void (*change)(TestRecord&);  // on top of the backslashes of a save
  };
  // The scripts rest on a few rules: the lightbar starts on item A, a field opens with the cursor
  // behind its text, and Enter at the save question means Yes. So Enter, "\bbs", Enter turns C:\RG
  // into C:\RG\bbs, and the save adds the last backslash. Letters that are no item leave the
  // lightbar on A, where the next Enter edits it.
  const std::vector<Case> cases = {
      {"leave at once and save", [](ScriptedKeyboard& k) { k.code(kEsc).code(kEnter); }, [](TestRecord&) {}},
      {"a prefix typed in lower case is stored in lower case",
       [](ScriptedKeyboard& k) {
         // Five backspaces empty the field, as USERS has five letters.
         k.type("d").code(kBackspace).code(kBackspace).code(kBackspace).code(kBackspace).code(kBackspace);
         k.type("web").code(kEnter).code(kEsc).type("y");
       },
       [](TestRecord& r) { r.text(cfg::userPrefix, "web"); }},
      {"a path is edited in place and gets its backslash",
       [](ScriptedKeyboard& k) { k.code(kEnter).type("\\bbs").code(kEnter).code(kEsc).code(kEnter); },
       [](TestRecord& r) { r.text(cfg::renegadePath, "C:\\RG\\bbs\\"); }},
      {"the lightbar picks the item Enter edits",
       [](ScriptedKeyboard& k) {
         // Two steps down lead from A to C, the template path. The bare name t shows no separator
         // of its own, so it gets the one of the system the test runs on.
         k.extended(scan_code::down).extended(scan_code::down).code(kEnter).type("t").code(kEnter);
         k.code(kEsc).code(kEnter);
       },
       [](TestRecord& r) { r.text(cfg::templatePath, std::string("t") + ownPathSeparator()); }},
      {"a number in range is taken",
       [](ScriptedKeyboard& k) {
         // Two backspaces remove the old 10 before 100 is typed.
         k.type("g").code(kBackspace).code(kBackspace).type("100").code(kEnter);
         k.code(kEsc).code(kEnter);
       },
       [](TestRecord& r) { r.s16(cfg::lastCallersLength, 100); }},
      {"numbers out of range keep the old one",
       [](ScriptedKeyboard& k) {
         // 0 is too low for item G and 101 too high for item I, so the file keeps 10 and 30.
         k.type("g").code(kBackspace).code(kBackspace).type("0").code(kEnter);
         k.type("i").code(kBackspace).code(kBackspace).type("101").code(kEnter).code(kEsc).code(kEnter);
       },
       [](TestRecord&) {}},
      {"an edit left with esc changes nothing",
       [](ScriptedKeyboard& k) { k.type("e").type("XX").code(kEsc).code(kEsc).code(kEnter); }, [](TestRecord&) {}},
      {"letters that are no item do nothing",
       [](ScriptedKeyboard& k) { k.type("kz").code(kEnter).type("q").code(kEnter).code(kEsc).code(kEnter); },
       [](TestRecord& r) { r.text(cfg::renegadePath, "C:\\RGq\\"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one fixture, so the keys, the file, the loaded settings and the console text
    // are all set back; an edit of the case before would otherwise be saved again.
    keys = ScriptedKeyboard();
    fs.addFile("webtally.cfg", original);
    for (std::size_t i = 0; i < original.size(); ++i) ctx.settings.bytes()[i] = static_cast<std::uint8_t>(original[i]);
    console.text.clear();
    c.script(keys);

    const ProcessExit exit = run();
    EXPECT_EQ(exit.status(), 0);
    // Keys left over would mean that the editor ended earlier than the script assumes.
    EXPECT_TRUE(keys.finished());
    TestRecord expected = TestRecord::from(savedUnchanged());
    c.change(expected);
    EXPECT_EQ(saved(), expected.bytes());
    EXPECT_EQ(console.text, "settings saved. \n");
    EXPECT_EQ(console.firstForeground, kWhite);
    // Also shows that no temporary file of the save remains.
    EXPECT_EQ(fs.filePaths(), std::vector<std::string>{"/bbs/webtally.cfg"});
  }
  // Both counts run on over all the cases, so a session left open in any of them shows here.
  EXPECT_EQ(fullScreen.opened, fullScreen.closed);
}

TEST_F(ConfigCommandTest, NoLeavesTheFileAlone) {
  // The edit is kept with Enter, which makes the prefix USERX in memory, and only the answer to
  // the save question keeps it out of the file.
  keys.type("d").code(kBackspace).type("X").code(kEnter).code(kEsc).type("n");
  const ProcessExit exit = run();
  EXPECT_EQ(exit.status(), 0);
  EXPECT_EQ(exit.text(), "`7 ");
  // Compared with original itself: without a save even the missing backslash of C:\RG is not
  // added.
  EXPECT_EQ(saved(), original);
  EXPECT_EQ(console.text, "settings not saved. \n");
  EXPECT_EQ(fullScreen.closed, 1);
}

TEST_F(ConfigCommandTest, LongPathKeepsItsLengthOverSaves) {
  // A 50-character path is saved with 51; editing it again cuts it back to
  // the field's 50 before the separator (the system's own, for a bare
  // name) returns.
  const std::string fifty(50, 'P');
  original = TestRecord::from(original).text(cfg::outputPath, fifty).bytes();
  SetUp();
  keys.code(kEsc).code(kEnter);
  run();
  // 50 characters and one separator make 51.
  const std::string expected =
      TestRecord::from(savedUnchanged()).text(cfg::outputPath, fifty + ownPathSeparator()).bytes();
  EXPECT_EQ(saved(), expected);

  std::vector<std::string> shown;
  keys = ScriptedKeyboard();
  keys.onRead([&](std::size_t read) {
    // Row 6 is item B. The settings are not loaded again before this run, so the menu shows the 51
    // characters the first run left.
    if (read == 0) shown.push_back(rowTextTrimmed(*fullScreen.model, 6));
  });
  // Opening the field cuts the path to 50 characters, Enter keeps those, and the save adds the
  // separator again, so the file comes out with the same bytes.
  keys.type("b").code(kEnter).code(kEsc).code(kEnter);
  run();
  EXPECT_EQ(shown, std::vector<std::string>{"[B] output stats files to: " + fifty + ownPathSeparator()});
  EXPECT_EQ(saved(), expected);
}

TEST_F(ConfigCommandTest, InterruptionSavesNothing) {
  // The interruption comes while field D is open with an X typed into it, so there is an edit that
  // could be lost or wrongly saved.
  keys.type("d").type("X").interrupt(130, "Ctrl-C");
  const ProcessExit exit = run();
  EXPECT_EQ(exit.status(), 130);
  EXPECT_NE(exit.text().find("nothing saved"), std::string::npos);
  // One opening and one closing: the session is released while the interruption unwinds through
  // runConfigCommand, and the terminal is given back.
  EXPECT_EQ(fullScreen.opened, 1);
  EXPECT_EQ(fullScreen.closed, 1);
  EXPECT_EQ(saved(), original);
}

TEST_F(ConfigCommandTest, NoTerminalEndsBeforeAnythingIsDrawn) {
  fullScreen.reason = "the settings editor needs a terminal!";
  const ProcessExit exit = run();
  EXPECT_EQ(exit.status(), 255);
  EXPECT_NE(exit.text().find("needs a terminal"), std::string::npos);
  // The reason is asked for before a Screen or a session is made, so nothing has been opened that
  // would need closing.
  EXPECT_EQ(fullScreen.opened, 0);
  EXPECT_EQ(saved(), original);
}

TEST_F(ConfigCommandTest, FailedSaveKeepsTheOldFile) {
  // Every file operation of the save fails in turn: the old file must stay
  // whole, no temporary file may be left, and the failure is reported with
  // its number.
  const int operationsOfASave = [&] {
    // A save on a file system of its own gives the number of operations, so the loop below follows
    // when saveSettings gains or loses a step.
    MemoryFileSystem probe{env, "/bbs"};
    probe.addFile("webtally.cfg", original);
    // Counted after the file is in place, so only what the save itself does is in the difference.
    const int before = probe.operationCount();
    saveSettings(probe, ctx.settings);
    return probe.operationCount() - before;
  }();
  // With a count of 0 the loop would not run at all and the test would pass without trying
  // anything.
  ASSERT_GE(operationsOfASave, 3);  // create, write, commit
  for (int k = 1; k <= operationsOfASave; ++k) {
    SCOPED_TRACE("failing operation " + std::to_string(k));
    keys = ScriptedKeyboard();
    keys.code(kEsc).code(kEnter);
    fs.addFile("webtally.cfg", original);
    // Set after the file is put back, so that k counts from the same point as in the probe. The
    // editor is given no file system, so the first operation of the run belongs to the save.
    fs.failOperation(k, 101);
    const ProcessExit exit = run();
    EXPECT_EQ(exit.status(), 101);
    EXPECT_EQ(exit.style(), ProcessExit::Style::plain);
    EXPECT_EQ(exit.text().rfind("Runtime error 101 at ", 0), 0u) << exit.text();
    EXPECT_EQ(saved(), original);
    EXPECT_EQ(fs.filePaths(), std::vector<std::string>{"/bbs/webtally.cfg"});
    // The message is written only once saveSettings has returned. The console is not cleared
    // between turns, so a message from any earlier one would show here too.
    EXPECT_EQ(console.text, "");
  }
}

}  // namespace
}  // namespace webtally
