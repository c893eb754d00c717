#pragma once

// The harness of the settings editor's terminal tests: the settings file's
// layout, what the editor's screen must show, and one run of "webtally
// config" in a tmux pane on the sample BBS.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/types.h>

#include "base/version.h"
#include "binary_runner.h"
#include "support/record_builder.h"
#include "support/renegade_files.h"
#include "tmux_session.h"

namespace editor_run {

namespace fs = std::filesystem;

// --- webtally.cfg ----------------------------------------------------------

using webtally::renegade_files::bytesOf;
using webtally::renegade_files::newBoardSettings;
using webtally::renegade_files::Settings;
namespace cfg = webtally::renegade_files::cfg;

// --- The editor's screen ---------------------------------------------------

struct Item {
  char key;
  const char* label;
  int row;
  const char* help;
};

inline const Item kItems[] = {
    {'A', "path to RENEGADE.DAT", 5, "path to your RENEGADE.DAT (eg c:\\rg)"},
    {'B', "output stats files to", 6, "directory to create stats files in"},
    {'C', "template path", 7, "where to find the templates (eg c:\\rg\\stats\\templates)"},
    {'D', "user template prefix", 8, "prefix for userlist .H?? template files (eg USERS)"},
    {'E', "bbslist prefix", 9, "prefix for bbslist .H?? template files (eg BBSLIST)"},
    {'F', "last callers prefix", 10, "prefix for last callers .H?? template files (eg LASTCALL)"},
    {'G', "last callers length", 11, "how many last callers should be listed?"},
    {'H', "nodelist prefix", 12, "prefix for nodelist .H?? template files (eg NODELIST)"},
    {'I', "daily stats length", 13, "how many days of stats should be listed?"},
    {'J', "bbs history prefix", 14, "prefix for bbs history .H?? template files (eg HISTORY)"},
};

inline const Item& item(char key) { return kItems[key - 'A']; }

inline constexpr int kValueColumn = 28;
inline constexpr int kHelpRow = 22;
inline constexpr int kQuestionRow = 18;
inline const std::string kQuestion = "Save Configuration?  Yes  No";
inline const std::string kMenuHelp = " help: [arrow keys]=move lightbar [enter/hotkey]=select item [esc]=quit menu";
// Row 24 while a field is open: a text field, and a number field, which
// does not take Ctrl+Y.
inline const std::string kFieldHelp = "         help: [enter]=keep [esc]=give back [ctrl+y]=empty the field";
inline const std::string kNumberHelp = std::string(22, ' ') + "help: [enter]=keep [esc]=give back";

// "[D] user template prefix : USERS": the label padded to its colon.
inline std::string itemRow(const Item& i, const std::string& value) {
  std::string label = i.label;
  label.resize(21, ' ');
  return std::string("[") + i.key + "] " + label + ": " + value;
}

inline std::vector<std::string> itemValues(const Settings& s) {
  return {s.renegadePath,
          s.outputPath,
          s.templatePath,
          s.userPrefix,
          s.bbsListPrefix,
          s.lastCallersPrefix,
          std::to_string(s.lastCallersLength),
          s.nodeListPrefix,
          std::to_string(s.historyDays),
          s.historyPrefix};
}

// Row 22 with `help` centred on it: from column (80 - length) / 2, as the
// editor places the title and the help line too.
inline std::string helpRow(const std::string& help) {
  return help.empty() ? "" : std::string((80 - help.size()) / 2 - 1, ' ') + help;
}

inline std::string boxEdge(const char* left, const char* right) {
  return std::string(10, ' ') + left + "·" + std::string(25, ' ') + "·───·" + std::string(26, ' ') + "·" + right;
}

// The menu on a terminal of `rowCount` rows: the editor draws on rows 1 to
// 24 only, so a 25th is empty.
inline std::vector<std::string> menuScreen(const Settings& s, int rowCount) {
  std::vector<std::string> rows(static_cast<std::size_t>(rowCount));
  rows[0] = boxEdge("┌", "┐");
  rows[1] = std::string(10, ' ') + "·" + std::string(20, ' ') + "webtally config" + std::string(23, ' ') + "·";
  rows[2] = boxEdge("└", "┘");
  const std::vector<std::string> values = itemValues(s);
  for (std::size_t i = 0; i < 10; ++i)
    rows[static_cast<std::size_t>(kItems[i].row - 1)] = itemRow(kItems[i], values[i]);
  rows[23] = kMenuHelp;
  return rows;
}

inline std::vector<std::string> rowsOf(const PaneScreen& screen) {
  std::vector<std::string> rows;
  for (int r = 1; r <= screen.rowCount(); ++r) rows.push_back(screen.row(r));
  return rows;
}

inline bool isRed(int colour) { return colour == 1 || colour == 9; }

// The lightbar and the field being edited show red behind their text, or
// in reverse video when colours are off.
inline bool barred(const PaneCell& cell) { return isRed(cell.background) || cell.reverse; }

inline bool allBarred(const PaneScreen& screen, int row, int fromColumn, int count) {
  for (int c = fromColumn; c < fromColumn + count; ++c) {
    if (!barred(screen.cell(c, row))) return false;
  }
  return true;
}

inline bool anyBarred(const PaneScreen& screen, int row, int fromColumn, int count) {
  for (int c = fromColumn; c < fromColumn + count; ++c) {
    if (barred(screen.cell(c, row))) return true;
  }
  return false;
}

// The rows that hold a barred cell.
inline std::vector<int> barredRows(const PaneScreen& screen) {
  std::vector<int> rows;
  for (int r = 1; r <= screen.rowCount(); ++r) {
    if (anyBarred(screen, r, 1, 80)) rows.push_back(r);
  }
  return rows;
}

// Whether the bar of the save question is on Yes (" Yes " in columns 21
// to 25) or on No (" No " in columns 26 to 29), and nowhere else on its row.
// The menu keeps its own bar on the last item chosen.
inline bool questionBarOn(const PaneScreen& screen, bool yes) {
  const int from = yes ? 21 : 26;
  const int width = yes ? 5 : 4;
  return screen.row(kQuestionRow) == kQuestion && allBarred(screen, kQuestionRow, from, width) &&
         !anyBarred(screen, kQuestionRow, 1, from - 1) &&
         !anyBarred(screen, kQuestionRow, from + width, 80 - from - width + 1);
}

// Whether the item's whole label ("[D] user template prefix") is under the
// bar and nothing else on the screen is.
inline bool barOnlyOn(const PaneScreen& screen, const Item& i) {
  const int labelCells = 4 + static_cast<int>(std::string(i.label).size());
  return barredRows(screen) == std::vector<int>{i.row} && allBarred(screen, i.row, 1, labelCells) &&
         !anyBarred(screen, i.row, kValueColumn, 53);
}

// What a screen looks like, cell by cell: its text and which cells are
// barred, for comparing two captures.
inline std::string look(const PaneScreen& screen) {
  std::string text;
  for (int r = 1; r <= screen.rowCount(); ++r) {
    text += screen.row(r) + "\n";
    for (int c = 1; c <= 80; ++c) text += barred(screen.cell(c, r)) ? '#' : '.';
    text += "\n";
  }
  return text;
}

// --- One run of the editor -------------------------------------------------

inline const std::string kBanner[] = {std::string("webtally v") + webtally::kVersionText, "valdrix productions '04",
                                      std::string(47, '-')};
// What the pane's shell shows once the program has ended.
inline const std::string kShellMarker = "[shell after webtally]";
// The pane's modes that a full-screen program may change.
inline const std::string kModes =
    "alternate #{alternate_on} cursor #{cursor_flag} wrap #{wrap_flag} insert #{insert_flag} origin #{origin_flag} "
    "keypad #{keypad_cursor_flag}#{keypad_flag} mouse #{mouse_any_flag}";

// The terminals the editor is tried in: the 80x24 most terminal programs
// open with, and the PC's own 80x25.
struct TerminalSize {
  int columns;
  int rows;
};
inline const TerminalSize kTerminalSizes[] = {{80, 24}, {80, 25}};

inline std::string sizeName(const TerminalSize& size) {
  return std::to_string(size.columns) + "x" + std::to_string(size.rows);
}
inline void PrintTo(const TerminalSize& size, std::ostream* out) { *out << sizeName(size); }

struct RunOptions {
  // The pane's size; 0 for the run's own (see EditorRun).
  int columns = 0;
  int rows = 0;
  bool noColour = false;
  // CLICOLOR_FORCE=1 in the environment.
  bool forceColour = false;
  // Shell redirections for the program, e.g. "< /dev/null".
  std::string redirect{};
  // "NAME=value" settings in the program's environment only.
  std::vector<std::string> programEnv{};
  // The pane's shell runs the program as a job of its own, as an
  // interactive shell does: SIGTSTP stops it and gives the terminal back to
  // the shell, which waits (see EditorRun::waitForStop) and then puts the
  // program back in the foreground with fg.
  bool jobControl = false;
};

struct Ending {
  int status = -1;
  PaneScreen screen;  // as it is once the shell's marker shows
};

// The sample BBS in a directory of its own, and webtally running there in a
// tmux pane. The pane runs a small script: it waits for the go-ahead (so the
// pane's output can be recorded from the first byte), notes the terminal's
// mode, runs the program, notes the mode again and the exit status, and then
// stays, so the screen can still be read.
class EditorRun {
 public:
  // The pane is `size` unless a start's options say otherwise.
  explicit EditorRun(std::string tmux, TerminalSize size = {80, 25})
      : tmux_(std::move(tmux)), size_(size), bbs_(tmp_.path() / "bbs") {
    const RunResult made = runBinary(WEBTALLY_SETUP_BINARY, {"sample", bbs_.string()}, tmp_.path().string());
    if (made.status != 0) throw std::runtime_error("webtally-setup sample failed: " + made.out + made.err);
    const std::string sample = readFile(bbs_ / "webtally.cfg");
    renegadePath_ = sample.substr(1, static_cast<unsigned char>(sample[0]));
  }

  // Settings with the sample's RENEGADE.DAT, which the program reads first.
  // The rest are a new BBS's, with the template directory saved without
  // a separator (the editor adds the system's own).
  Settings settings() const { return newBoardSettings(renegadePath_, "WWW\\", "TPL"); }

  void start(const std::string& settingsBytes, const RunOptions& options = {}) {
    writeFile(settingsFile(), settingsBytes);
    const auto ctl = [this](const char* name) { return shellQuote((tmp_.path() / name).string()); };
    std::string script = "unset NO_COLOR CLICOLOR_FORCE\n";
    if (options.noColour) script += "export NO_COLOR=1\n";
    if (options.forceColour) script += "export CLICOLOR_FORCE=1\n";
    script += "cd " + shellQuote(bbs_.string()) + " || exit 1\n";
    script += "while [ ! -e " + ctl("go") + " ]; do sleep 0.01; done\n";
    script += "stty -g > " + ctl("stty-before") + "\n";
    if (options.jobControl) script += "set -m\n";
    // The inner shell gives its process id to the program it becomes.
    if (options.programEnv.empty()) {
      script += "sh -c 'echo $$ > \"$0\"; exec \"$1\" config' " + ctl("pid") + " " + shellQuote(WEBTALLY_BINARY) + " " +
                options.redirect + "\n";
    } else {
      script += "sh -c 'echo $$ > \"$0\"; exec env \"$@\" config' " + ctl("pid");
      for (const std::string& setting : options.programEnv) script += " " + shellQuote(setting);
      script += " " + shellQuote(WEBTALLY_BINARY) + " " + options.redirect + "\n";
    }
    script += "status=$?\n";
    if (options.jobControl) {
      // Stopped (by SIGTSTP or SIGSTOP): the terminal's mode as the program
      // left it, then fg once the test says so.
      script += "while [ $status -eq " + std::to_string(128 + SIGTSTP) + " ] || [ $status -eq " +
                std::to_string(128 + SIGSTOP) + " ]; do\n";
      script += "  stty -g > " + ctl("stty-stopped") + "\n";
      script += "  echo > " + ctl("stopped.new") + " && mv " + ctl("stopped.new") + " " + ctl("stopped") + "\n";
      script += "  while [ ! -e " + ctl("resume") + " ]; do sleep 0.01; done\n";
      script += "  rm -f " + ctl("resume") + " " + ctl("stopped") + "\n";
      script += "  fg > /dev/null\n";
      script += "  status=$?\n";
      script += "done\n";
    }
    script += "stty -g > " + ctl("stty-after") + "\n";
    script += "echo " + shellQuote(kShellMarker) + "\n";
    script += "echo $status > " + ctl("status.new") + " && mv " + ctl("status.new") + " " + ctl("status") + "\n";
    script += "exec sleep 600\n";
    writeFile(tmp_.path() / "run.sh", script);

    session_ = std::make_unique<TmuxSession>(tmux_, options.columns != 0 ? options.columns : size_.columns,
                                             options.rows != 0 ? options.rows : size_.rows,
                                             "exec /bin/sh " + shellQuote((tmp_.path() / "run.sh").string()));
    session_->pipeOutputTo(tmp_.path() / "output");
    modesBefore_ = session_->query(kModes);
    filesBefore_ = bbsFiles();
    writeFile(tmp_.path() / "go", "");
  }

  TmuxSession& pane() { return *session_; }
  const TerminalSize& size() const { return size_; }
  fs::path settingsFile() const { return bbs_ / "webtally.cfg"; }
  fs::path file(const char* name) const { return tmp_.path() / name; }

  std::vector<std::string> bbsFiles() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(bbs_)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  const std::vector<std::string>& bbsFilesBefore() const { return filesBefore_; }

  // Captures the screen until `done` holds; a timeout is a test failure
  // that shows the last screen.
  bool waitUntil(const std::function<bool(const PaneScreen&)>& done, const std::string& what,
                 PaneScreen* last = nullptr) {
    bool holds = false;
    PaneScreen screen = session_->waitFor(done, holds);
    if (!holds) ADD_FAILURE() << "timed out waiting for " << what << "; the screen:\n" << screen.dump();
    if (last != nullptr) *last = screen;
    return holds;
  }

  // Asks tmux until `format` expands to `expected`: the pane's cursor and
  // modes may change a moment after the text they come with.
  bool waitForQuery(const std::string& format, const std::string& expected) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    std::string value;
    while ((value = session_->query(format)) != expected) {
      if (std::chrono::steady_clock::now() >= deadline) {
        ADD_FAILURE() << format << " is \"" << value << "\", not \"" << expected << "\"";
        return false;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
  }

  bool waitForMenu() {
    return waitUntil([](const PaneScreen& s) { return s.row(kHelpRow + 2) == kMenuHelp && barOnlyOn(s, item('A')); },
                     "the menu");
  }

  // Presses the item's hotkey and waits for its field to open.
  bool open(char key) {
    pane().type(std::string(1, static_cast<char>(key - 'A' + 'a')));
    return waitUntil([&](const PaneScreen& s) { return s.row(kHelpRow) == helpRow(item(key).help); },
                     std::string("item ") + key + " to open");
  }

  // Waits for the open field to close with `value` shown, and the help row
  // empty or holding `notice` (a number kept back).
  bool closed(char key, const std::string& value, const std::string& notice = "") {
    return waitUntil(
        [&](const PaneScreen& s) {
          return s.row(kHelpRow) == helpRow(notice) && s.row(item(key).row) == itemRow(item(key), value) &&
                 barOnlyOn(s, item(key));
        },
        std::string("item ") + key + " to close with " + value);
  }

  // Opens the item, replaces its value with `value` (Ctrl-Y empties the
  // field), takes it with Enter and waits for the field to close.
  bool replaceValue(char key, const std::string& value) {
    if (!open(key)) return false;
    pane().keys({"C-y"});
    pane().type(value);
    pane().keys({"Enter"});
    return closed(key, value);
  }

  bool question() {
    pane().keys({"Escape"});
    return waitUntil([](const PaneScreen& s) { return s.row(kQuestionRow) == kQuestion; }, "the save question");
  }

  // Waits until the record of the pane's output has come up to the shell's
  // marker, so it holds all the program wrote.
  bool waitForOutput() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!fs::exists(file("output")) || readFile(file("output")).find(kShellMarker) == std::string::npos) {
      if (std::chrono::steady_clock::now() >= deadline) {
        ADD_FAILURE() << "the pane's output was not recorded up to the shell's marker";
        return false;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
  }

  // Waits until the pane's shell has seen the program stop (jobControl).
  bool waitForStop() {
    if (waitForFile(file("stopped"))) return true;
    ADD_FAILURE() << "the program did not stop; the screen:\n" << session_->capture().dump();
    return false;
  }
  // Lets the shell put the stopped program back in the foreground.
  void resume() { writeFile(file("resume"), ""); }
  // The terminal's mode before the program ran (stty -g) and the pane's
  // modes then (kModes).
  std::string sttyBefore() const { return readFile(file("stty-before")); }
  const std::string& modesBefore() const { return modesBefore_; }

  pid_t pid() const {
    if (!waitForFile(file("pid"))) throw std::runtime_error("the program's process id never came");
    return static_cast<pid_t>(std::atoi(readFile(file("pid")).c_str()));
  }

  // Waits for the program to end and the pane's shell to show its marker.
  std::optional<Ending> finish() {
    if (!waitForFile(file("status"))) {
      ADD_FAILURE() << "the program did not end; the screen:\n" << session_->capture().dump();
      return std::nullopt;
    }
    Ending ending;
    ending.status = std::atoi(readFile(file("status")).c_str());
    PaneScreen screen;
    if (!waitUntil(
            [](const PaneScreen& s) {
              for (int r = 1; r <= s.rowCount(); ++r) {
                if (s.row(r).find(kShellMarker) != std::string::npos) return true;
              }
              return false;
            },
            "the shell after the program", &screen)) {
      return std::nullopt;
    }
    ending.screen = screen;
    return ending;
  }

  // The terminal is as the program found it: line discipline, the pane's
  // modes (normal screen, cursor shown, wrap on) and default colours for
  // what comes next.
  void expectTerminalRestored(const Ending& ending) {
    const std::string before = readFile(file("stty-before"));
    EXPECT_FALSE(before.empty());
    EXPECT_EQ(readFile(file("stty-after")), before);
    EXPECT_EQ(pane().query(kModes), modesBefore_);
    for (int r = 1; r <= ending.screen.rowCount(); ++r) {
      const std::size_t at = ending.screen.row(r).find(kShellMarker);
      if (at == std::string::npos) continue;
      const int first = static_cast<int>(at) + 1;
      for (int c = first; c < first + static_cast<int>(kShellMarker.size()); ++c) {
        const PaneCell& cell = ending.screen.cell(c, r);
        EXPECT_EQ(cell.foreground, PaneCell::kDefaultColour) << "column " << c;
        EXPECT_EQ(cell.background, PaneCell::kDefaultColour) << "column " << c;
        EXPECT_FALSE(cell.reverse) << "column " << c;
      }
    }
  }

 private:
  std::string tmux_;
  TerminalSize size_;
  TempDir tmp_;
  fs::path bbs_;
  std::string renegadePath_;
  std::unique_ptr<TmuxSession> session_;
  std::string modesBefore_;
  std::vector<std::string> filesBefore_;
};

// Nothing of the editor is left on the normal screen.
inline void expectNoEditorLeft(const PaneScreen& screen) {
  for (int r = 1; r <= screen.rowCount(); ++r) {
    const std::string row = screen.row(r);
    EXPECT_EQ(row.find("[A] path"), std::string::npos) << "row " << r << ": " << row;
    EXPECT_EQ(row.find("webtally config"), std::string::npos) << "row " << r << ": " << row;
    EXPECT_EQ(row.find("Save Configuration"), std::string::npos) << "row " << r << ": " << row;
  }
}

// Puts the path of tmux in `var`, or skips the test where there is none.
#define REQUIRE_TMUX(var)                                                                 \
  const std::optional<std::string> var = TmuxSession::findTmux();                         \
  if (!var)                                                                               \
  GTEST_SKIP() << "tmux is not installed; the settings editor tests need it to run in a " \
                  "terminal (apt-get install tmux)"

}  // namespace editor_run
