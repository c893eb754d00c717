#include "run/run_sequence.h"

#include <set>
#include <string>

#include <gtest/gtest.h>

#include "base/process_exit.h"
#include "base/text_utils.h"
#include "base/version.h"
#include "page_expectations.h"
#include "platform/system_commands.h"
#include "run/commands.h"
#include "support/fake_environment.h"
#include "support/fake_full_screen.h"
#include "support/fixed_clock.h"
#include "support/memory_file_system.h"
#include "support/record_builder.h"
#include "support/renegade_files.h"
#include "support/screen_text.h"
#include "support/text_console.h"
#include "terminal/screen.h"

namespace webtally {
namespace {

namespace cfg = renegade_files::cfg;

// A console whose output device fails from its k-th flush on, as a full
// disk or a closed terminal would.
class FailingConsole : public TextConsole {
 public:
  // Flushes are counted from 1, so failFrom 4 lets three succeed. A limit above the number a run
  // makes, such as 1000, means no failure.
  explicit FailingConsole(int failFrom) : failFrom_(failFrom) {}
  void flush() override {
    // The count goes up before the comparison and keeps growing after a failure, so a retry or a
    // later report on the same console fails as well.
    if (++flushes_ >= failFrom_) throw ioFailure(101, "write of standard output (injected failure)");
  }

 private:
  int failFrom_;
  int flushes_ = 0;
};

using testing_pages::kBanner;
const std::string kUsage =
    "usage: WEBTALLY <stat to generate>\n"
    "       (users,bbslist,lastcall,nodelist,history,top,all)\n"
    "or:\n"
    "       WEBTALLY config\n"
    "       WEBTALLY check\n"
    "       WEBTALLY json\n"
    "       WEBTALLY watch [--poll seconds] (builds again what the board changes)\n"
    "       WEBTALLY --help (this text) or --version\n"
    "       WEBTALLY -C <dir> <word> runs any of these as if started in dir\n"
    "see man webtally for the settings, the templates and the messages.\n";

class RunSequenceTest : public ::testing::Test {
 protected:
  FakeEnvironment env;
  // The file system is built from env, so env has to be declared before it: members are
  // initialised in order of declaration.
  MemoryFileSystem fs{env, "/bbs"};
  FixedClock clock{{2004, 7, 4}};
  TextConsole console;
  FakeFullScreen fullScreen;

  void SetUp() override {
    fs.addFile("webtally.cfg", renegade_files::bytesOf(renegade_files::smallBoardSettings()));
    fs.addFile("RG/RENEGADE.DAT", TestRecord(9473).text(0, "DATA\\").bytes());
    fs.addDirectory("WWW");
    fs.addDirectory("DATA");
    fs.addFile("TPL/U.hta", "<!--liststats-->");
    fs.addFile("TPL/U.htt", "<!--username-->");
  }

  // Runs to the end; gives the exit status as main would. Of the
  // directories "-C" may name, only "here" is there.
  int run(std::vector<std::string> args) {
    auto enterHere = [](const std::string& directory) { return directory == "here"; };
    return reportEnd(console, runWebtally(args, Services{console, fs, env, clock, fullScreen, nullptr, enterHere}));
  }
};

TEST_F(RunSequenceTest, CommandWords) {
  fs.addFile("DATA/USERS.DAT", std::string(1024, '\0'));
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string output;
    int status = 0;
  };
  const std::string users = "generating userlist... done.\n ";
  const std::vector<Case> cases = {
      {"no word shows the usage", {}, kUsage},
      {"--help shows the usage", {"--help"}, kUsage},
      {"-h shows the usage", {"-H"}, kUsage},
      {"--version is one line without the banner", {"--version"}, "", 0},
      // An unknown word is a usage error that names the word, and the
      // word it is one or two slips away from.
      {"unknown word is a usage error", {"user"}, "unknown word \"user\" (did you mean users?)\n" + kUsage, 2},
      {"letters swapped", {"USRES"}, "unknown word \"USRES\" (did you mean users?)\n" + kUsage, 2},
      {"word must match whole", {"users2"}, "unknown word \"users2\" (did you mean users?)\n" + kUsage, 2},
      {"a short word allows one slip", {"al"}, "unknown word \"al\" (did you mean all?)\n" + kUsage, 2},
      {"an option", {"-version"}, "unknown word \"-version\" (did you mean --version?)\n" + kUsage, 2},
      {"nothing near", {"xyzzy"}, "unknown word \"xyzzy\"\n" + kUsage, 2},
      {"an empty word is unknown", {""}, "unknown word \"\"\n" + kUsage, 2},
      // A word is the system's text: what would act on the terminal, or is
      // no text at all, is shown escaped.
      {"control characters and stray bytes are escaped",
       {"a\tb\n\xff"},
       "unknown word \"a\\tb\\n\\xff\"\n" + kUsage,
       2},
      {"lower case", {"users"}, users},
      {"mixed case", {"Users"}, users},
      // Only the first word counts; the others are named, and the run goes
      // on.
      {"further words are ignored with a warning",
       {"USERS", "bbslist", "x"},
       "warning: webtally takes one word; ignoring \"bbslist\", \"x\"\n"
       "  run webtally once for each page, or webtally all for all five\n" +
           users},
      {"an ignored word is escaped as well",
       {"USERS", "x\ry"},
       "warning: webtally takes one word; ignoring \"x\\ry\"\n"
       "  run webtally once for each page, or webtally all for all five\n" +
           users},
      {"easter egg", {"fuck"}, "same to you, fuckvosk!\n "},
      // "-C DIR" comes before the word; a directory that is not there is
      // a usage error naming it, before any file is read.
      {"-C then the word", {"-C", "here", "users"}, users},
      {"-C of a missing directory",
       {"-C", "nowhere", "users"},
       "can't run in nowhere: no such directory\n" + kUsage,
       2},
      {"the second -C missing",
       {"-C", "here", "-C", "gone\t", "users"},
       "can't run in gone\\t: no such directory\n" + kUsage,
       2},
      {"-C without its directory", {"-C"}, "-C wants a directory to run in\n" + kUsage, 2},
      {"-C alone shows the usage", {"-C", "here"}, kUsage},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    console.text.clear();
    EXPECT_EQ(run(c.args), c.status);
    if (c.args == std::vector<std::string>{"--version"}) {
      EXPECT_EQ(console.text, std::string("webtally ") + kVersionText + "\n");
      continue;
    }
    EXPECT_EQ(console.text, kBanner + c.output);
  }
}

TEST_F(RunSequenceTest, ConfigRunsTheEditorInAnyLetterCase) {
  for (const char* word : {"config", "CONFIG", "Config"}) {
    SCOPED_TRACE(word);
    console.text.clear();
    // A new script for each word, so that no keys are left over from the run before.
    fullScreen.keys = ScriptedKeyboard();
    // Escape leaves the editor and y agrees to saving.
    fullScreen.keys.code(27).code('y');
    EXPECT_EQ(run({word}), 0);
    EXPECT_EQ(console.text, kBanner + "settings saved. \n ");
  }
  // The full screen is shared by the three runs, so its counters add up: one session per word, and
  // each one closed again.
  EXPECT_EQ(fullScreen.opened, 3);
  EXPECT_EQ(fullScreen.closed, 3);
}

TEST_F(RunSequenceTest, ConfigWithoutTheSystemRecordWarnsAndOpensTheEditor) {
  struct Case {
    const char* name;
    std::string renegadePath;
    std::vector<std::pair<std::string, std::string>> env;
    std::string shownPath;
    std::string hint;
  };
  const std::string mend = ": set the Renegade directory (A) in the editor that opens now";
  const std::vector<Case> cases = {
      {"a relative directory", "NOWHERE\\", {}, "NOWHERE/RENEGADE.DAT", "looked for NOWHERE/RENEGADE.DAT" + mend},
      {"a mapped drive",
       "C:\\RG\\",
       {{"WEBTALLY_DRIVE_C", "/dos"}},
       "/dos/RG/RENEGADE.DAT",
       "looked for /dos/RG/RENEGADE.DAT" + mend},
      // A letter with no host directory has no path here to show.
      {"an unmapped drive",
       "Q:\\RG\\",
       {},
       "Q:\\RG\\RENEGADE.DAT",
       "drive Q: is not mapped: set WEBTALLY_DRIVE_Q to the directory that holds drive Q"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeEnvironment caseEnv;
    for (const auto& [name, value] : c.env) caseEnv.set(name, value);
    MemoryFileSystem fresh{caseEnv, "/bbs"};
    fresh.addFile("webtally.cfg",
                  TestRecord(cfg::size).text(cfg::renegadePath, c.renegadePath).text(cfg::outputPath, "WWW\\").bytes());
    FakeFullScreen editor;
    // Setting A put right, then saved.
    editor.keys.type("a").code(25).type("RG").code(13).code(27).code('y');
    TextConsole out;
    int status = -1;
    status = reportEnd(out, runWebtally({"config"}, Services{out, fresh, caseEnv, clock, editor}));
    EXPECT_EQ(status, 0);
    EXPECT_EQ(out.text,
              kBanner + "warning: can't find " + c.shownPath + " (setting A)\n  " + c.hint + "\nsettings saved. \n ");
    EXPECT_EQ(editor.opened, 1);
    ASSERT_TRUE(fresh.contents("/bbs/webtally.cfg"));
    EXPECT_EQ(fresh.contents("/bbs/webtally.cfg")->substr(0, 4), std::string("\x03RG") + ownPathSeparator());
  }
}

TEST_F(RunSequenceTest, ExitStatusOfTheWholeRun) {
  fs.addFile("DATA/USERS.DAT", std::string(1024, '\0'));
  // The banner takes three flushes, so a console failing from the fourth
  // fails on the first write after it.
  constexpr int kAfterBanner = 4;
  // More flushes than a run in this test makes.
  constexpr int kNever = 1000;
  struct Case {
    const char* name;
    std::vector<std::string> args;
    bool withoutSettings;
    int failFrom;
    bool finishFails;
    int status;
  };
  // A failure already under way keeps 255 even if the console breaks too, whereas a run that was
  // going to succeed takes the console's 101.
  const std::vector<Case> cases = {
      {"success", {"users"}, false, kNever, false, 0},
      {"fatal error", {"users"}, true, kNever, false, 255},
      {"fatal error whose report cannot be written", {"users"}, true, kAfterBanner, false, 255},
      {"a page run whose output fails", {"users"}, false, kAfterBanner, false, 101},
      {"success whose last flush fails", {"users"}, false, kNever, true, 101},
      {"unforeseen exception", {"config"}, false, kNever, false, 255},  // the keyboard script is empty
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryFileSystem fresh{env, "/bbs"};
    // The copy goes file by file, so WWW, which holds no file, has to be added separately below.
    for (const auto& path : fs.filePaths()) {
      if (!(c.withoutSettings && path == "/bbs/webtally.cfg")) fresh.addFile(path, *fs.contents(path));
    }
    fresh.addDirectory("WWW");
    FailingConsole out(c.failFrom);
    FakeFullScreen noKeys;
    int finishes = 0;
    const int status = runAndReport(c.args, Services{out, fresh, env, clock, noKeys}, [&] {
      // Counted before the throw, so a failing finish is counted as well.
      ++finishes;
      if (c.finishFails) throw ioFailure(101, "write of standard output (injected failure)");
    });
    EXPECT_EQ(status, c.status);
    // On a working console the finishing step must run exactly once, even when it throws. For a
    // console that failed earlier the count is left open.
    if (c.failFrom == kNever) {
      EXPECT_EQ(finishes, 1);
    }
  }
  FailingConsole out(1000);
  FakeFullScreen noKeys;
  runAndReport({"config"}, Services{out, fs, env, clock, noKeys}, [] {});
  // The text of an exception that is not a ProcessExit follows "internal error: " on standard
  // output.
  EXPECT_EQ(out.text, kBanner + "internal error: the keyboard script ran out \n\n");
}

TEST_F(RunSequenceTest, ReportsTheConsoleCouldNotTakeGoToTheErrorConsole) {
  // Standard output closed or full: what could not be shown there goes to
  // standard error, the console's own failure last, and nothing twice.
  fs.addFile("DATA/USERS.DAT", std::string(1024, '\0'));
  constexpr int kAfterBanner = 4;
  constexpr int kNever = 1000;
  // The injected code and description come back inside the runtime error text, behind the
  // program's prefix and with a line end.
  const std::string consoleFailure = "webtally: Runtime error 101 at write of standard output (injected failure).\n";
  struct Case {
    const char* name;
    std::vector<std::string> args;
    bool withoutSettings;
    int failFrom;
    bool finishFails;
    int status;
    std::string errors;
  };
  // For the unwritable fatal error, flushes 1 to 3 carry the banner and the fourth fails on the
  // report, so standard error gets the report and then the console's failure. If the report was
  // shown and only the last flush fails, the second line comes alone.
  const std::vector<Case> cases = {
      {"success", {"users"}, false, kNever, false, 0, ""},
      {"a page run whose output fails", {"users"}, false, kAfterBanner, false, 101, consoleFailure},
      {"fatal error whose report cannot be written",
       {"users"},
       true,
       kAfterBanner,
       false,
       255,
       "webtally: can't find webtally.cfg! \n" + consoleFailure},
      {"fatal error shown, then the last flush fails", {"users"}, true, kNever, true, 255, consoleFailure},
      {"success whose last flush fails", {"users"}, false, kNever, true, 101, consoleFailure},
      // The banner and the reply take four flushes; the quiet end's own is
      // the fifth, and a quiet end has nothing to say.
      {"quiet end whose last write fails", {"fuck"}, false, 5, false, 101, consoleFailure},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryFileSystem fresh{env, "/bbs"};
    for (const auto& path : fs.filePaths()) {
      if (!(c.withoutSettings && path == "/bbs/webtally.cfg")) fresh.addFile(path, *fs.contents(path));
    }
    fresh.addDirectory("WWW");
    FailingConsole out(c.failFrom);
    // A separate console that does not fail, so its text is all that reached standard error.
    TextConsole errors;
    FakeFullScreen noKeys;
    const int status = runAndReport(
        c.args, Services{out, fresh, env, clock, noKeys},
        [&] {
          if (c.finishFails) throw ioFailure(101, "write of standard output (injected failure)");
        },
        &errors);
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(errors.text, c.errors);
  }
}

TEST_F(RunSequenceTest, InterruptedEditorIsReportedOnTheGivenBackTerminal) {
  // An interruption ends like any other exit, with its own status and
  // message, not as an unforeseen exception; and its report is written only
  // after the session is closed, so that it lands on the normal screen.
  class SessionWatchingConsole : public TextConsole {
   public:
    explicit SessionWatchingConsole(const FakeFullScreen& terminal) : terminal_(terminal) {}
    void putChar(std::uint8_t c) override {
      // Unequal counters mean a session is open. Writes are counted rather than refused, so the
      // run reaches its end and the total can be checked.
      if (terminal_.opened != terminal_.closed) ++writtenDuringSession;
      TextConsole::putChar(c);
    }
    int writtenDuringSession = 0;

   private:
    // Held by reference, so the terminal has to be declared before the console that watches it.
    const FakeFullScreen& terminal_;
  };
  struct Case {
    const char* name;
    int status;
    std::string cause;
  };
  // The statuses follow the shell's 128 plus signal number: 130 for SIGINT (2), 129 for SIGHUP
  // (1), 143 for SIGTERM (15).
  const std::vector<Case> cases = {
      {"Ctrl-C", 130, "Ctrl-C"},
      {"hangup", 129, "the terminal closing"},
      {"termination", 143, "SIGTERM"},
  };
  const std::string settingsBefore = *fs.contents("/bbs/webtally.cfg");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeFullScreen terminal;
    // Keys are typed before the interruption, so it strikes a session already in use.
    terminal.keys.type("d").type("X").interrupt(c.status, c.cause);
    SessionWatchingConsole out(terminal);
    int finishes = 0;
    EXPECT_EQ(runAndReport({"config"}, Services{out, fs, env, clock, terminal}, [&] { ++finishes; }), c.status);
    EXPECT_EQ(out.text, kBanner + "settings editor stopped by " + c.cause + "; nothing saved. \n");
    EXPECT_EQ(out.writtenDuringSession, 0);
    EXPECT_EQ(terminal.opened, 1);
    EXPECT_EQ(terminal.closed, 1);
    EXPECT_EQ(finishes, 1);
    // Also lets the cases share one file system: each starts from the same settings.
    EXPECT_EQ(*fs.contents("/bbs/webtally.cfg"), settingsBefore);
  }
}

// The characters of `count` cells from the start of `row` on, row after row.
std::string cellsFrom(const Screen& screen, int row, std::size_t count) {
  std::string text;
  // Columns and rows count from 1. Index 0 is column 1 of the given row, and index kColumns is
  // column 1 of the next, so text that wraps at the right edge is read back in one piece.
  for (std::size_t i = 0; i < count; ++i) {
    text += static_cast<char>(
        screen.cell(static_cast<int>(i % Screen::kColumns) + 1, row + static_cast<int>(i / Screen::kColumns)).ch);
  }
  return text;
}

TEST_F(RunSequenceTest, NamesFromFilesReachTheScreenAsTheyAre) {
  // Names from the settings and the system record are the sysop's (or
  // anyone's who can write those files): a colour code in one must stay
  // visible, and a control character must show as its glyph instead of
  // moving the cursor or ringing, or the message is garbled.
  std::string everyControl;
  for (int c = 0; c < 32; ++c) everyControl += static_cast<char>(c);
  everyControl += '\x7F';
  struct Name {
    const char* name;
    std::string text;
  };
  const std::vector<Name> names = {
      {"tick codes", "`4X`@"},
      {"pipe codes", "|12|B4|U5"},
      {"carriage return and line feed", "A\rB\nC"},
      {"backspace and bell", "AB\b\b\a"},
      {"every control byte, NUL included", everyControl},
  };
  struct Path {
    const char* name;
    // Which text holds the name.
    std::string renegadePath;
    std::string userPrefix;
    std::string dataPath;
    std::string layoutVariable;
    // Where RENEGADE.DAT is, and how long.
    std::string systemRecord;
    std::size_t systemSize;
    int status;
    // What shows from row 5 on (row 6 after the page's progress line): the
    // name between these, in the colour of the words before it.
    std::string before;
    std::string after;
    bool afterProgress = false;
  };
  for (const Name& n : names) {
    const std::vector<Path> paths = {
        {"fatal error: settings' BBS directory", n.text + "\\", "U", "DATA\\", "", "RG/RENEGADE.DAT", 9473, 255,
         "can't find ", "\\RENEGADE.DAT! "},
        {"fatal error: template prefix", "RG\\", n.text, "DATA\\", "", "RG/RENEGADE.DAT", 9473, 255, "can't find TPL\\",
         ".hta! ", true},
        {"skipped page: system record's data directory", "RG\\", "U", n.text + "\\", "", "RG/RENEGADE.DAT", 9473, 0,
         "can't find ", "\\users.dat, skipping...", true},
        {"runtime error: short system record", n.text + "\\", "U", "DATA\\", "", n.text + "/RENEGADE.DAT", 10, 100,
         "Runtime error 100 at read of ", "\\renegade.dat record 0 (read past end of file)."},
        {"fatal error: layout named in the environment", "RG\\", "U", "DATA\\", n.text, "RG/RENEGADE.DAT", 9473, 255,
         "WEBTALLY_LAYOUT is \"", "\": use y2k or 1.19! "},
    };
    for (const Path& p : paths) {
      // A name holding NUL names no file at all, so none can be read there.
      if (p.status == 100 && n.text.find('\0') != std::string::npos) continue;
      SCOPED_TRACE(std::string(n.name) + ", " + p.name);
      FakeEnvironment caseEnv;
      if (!p.layoutVariable.empty()) caseEnv.set("WEBTALLY_LAYOUT", p.layoutVariable);
      MemoryFileSystem fresh{caseEnv, "/bbs"};
      fresh.addFile("webtally.cfg", TestRecord(cfg::size)
                                        .text(cfg::renegadePath, p.renegadePath)
                                        .text(cfg::outputPath, "WWW\\")
                                        .text(cfg::templatePath, "TPL\\")
                                        .text(cfg::userPrefix, p.userPrefix)
                                        .bytes());
      fresh.addFile(p.systemRecord, TestRecord(p.systemSize).text(0, p.dataPath).bytes());
      fresh.addFile("DATA/USERS.DAT", std::string(1024, '\0'));
      fresh.addDirectory("WWW");
      fresh.addFile("TPL/U.hta", "<!--liststats-->");
      fresh.addFile("TPL/U.htt", "<!--username-->");
      Screen screen;
      FakeFullScreen noKeys;
      EXPECT_EQ(runAndReport({"users"}, Services{screen, fresh, caseEnv, clock, noKeys}, [] {}), p.status);

      const std::string shown = p.before + n.text + p.after;
      const int row = p.afterProgress ? 6 : 5;
      if (p.afterProgress) {
        EXPECT_EQ(rowTextTrimmed(screen, 5), "generating userlist...");
      }
      EXPECT_EQ(cellsFrom(screen, row, shown.size()), shown);
      auto attributeAt = [&](std::size_t at) {
        return screen.cell(static_cast<int>(at % Screen::kColumns) + 1, row + static_cast<int>(at / Screen::kColumns))
            .attr;
      };
      const TextAttribute wordsBefore = attributeAt(p.before.size() - 1);
      for (std::size_t i = 0; i < n.text.size(); ++i) {
        EXPECT_EQ(attributeAt(p.before.size() + i), wordsBefore) << "character " << i << " of the name";
      }
      EXPECT_EQ(screen.bellCount(), 0);
    }
  }
}

TEST_F(RunSequenceTest, ChecksComeInOrder) {
  struct Case {
    const char* name;
    std::vector<std::string> remove;
    std::vector<std::string> args;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"output directory checked after the records",
       {"/bbs/WWW"},
       {"users"},
       "stats output directory doesn't exist! \n  "},
      {"easter egg needs the output directory", {"/bbs/WWW"}, {"fuck"}, "stats output directory doesn't exist! \n  "},
      {"editor does not need the output directory", {"/bbs/WWW"}, {"config"}, "no terminal here! \n\n"},
      {"editor does not need the system record",
       {"/bbs/WWW", "/bbs/RG/RENEGADE.DAT"},
       {"config"},
       "warning: can't find RG/RENEGADE.DAT (setting A)\n  looked for RG/RENEGADE.DAT: set the Renegade directory (A) "
       "in the editor that opens now\nno terminal here! \n\n"},
      {"system record before the output directory",
       {"/bbs/WWW", "/bbs/RG/RENEGADE.DAT"},
       {"users"},
       "can't find RG\\RENEGADE.DAT! \n  "},
      {"settings first of all",
       {"/bbs/webtally.cfg", "/bbs/RG/RENEGADE.DAT"},
       {"config"},
       "can't find webtally.cfg! \n  "},
  };
  fullScreen.reason = "no terminal here!";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryFileSystem fresh{env, "/bbs"};
    for (const auto& path : fs.filePaths()) {
      if (std::find(c.remove.begin(), c.remove.end(), path) == c.remove.end()) fresh.addFile(path, *fs.contents(path));
    }
    if (std::find(c.remove.begin(), c.remove.end(), "/bbs/WWW") == c.remove.end()) fresh.addDirectory("WWW");
    TextConsole out;
    int status = 0;
    status = reportEnd(out, runWebtally(c.args, Services{out, fresh, env, clock, fullScreen}));
    EXPECT_EQ(status, 255);
    // The message's own line; the hint lines are tested on their own.
    EXPECT_EQ(out.text.substr(0, kBanner.size() + c.message.size()), kBanner + c.message);
  }
}

}  // namespace
}  // namespace webtally

namespace webtally {
namespace {

// A row added to the command table shows in the usage text unless hidden,
// and takes no word of another.
TEST(CommandTableTest, EveryWordIsItsOwnAndTheUsageTextShowsIt) {
  TextConsole usage;
  writeUsage(usage);
  std::set<std::string> words;
  for (const CommandRow& row : commandRows()) {
    SCOPED_TRACE(std::string(row.word));
    EXPECT_TRUE(words.insert(upperCase(std::string(row.word))).second);
    if (!row.alias.empty()) {
      EXPECT_TRUE(words.insert(upperCase(std::string(row.alias))).second);
    }
    EXPECT_EQ(usage.text.find(std::string(row.word)) != std::string::npos, row.usage != CommandUsage::hidden);
    EXPECT_TRUE(row.page == nullptr || row.usage == CommandUsage::pageWord);
  }
}

}  // namespace
}  // namespace webtally
