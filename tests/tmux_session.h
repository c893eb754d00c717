#pragma once

// Drives a program in a real terminal for tests: a tmux server of its own
// runs one detached session of a chosen size; keys go in with send-keys and
// the screen comes back with capture-pane, colours and all.

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// One character cell of a captured screen.
struct PaneCell {
  // A colour: kDefaultColour, a palette index 0..255 (0..7 the normal
  // colours, 8..15 the bright ones) or kTrueColour | 0xRRGGBB.
  static constexpr int kDefaultColour = -1;
  static constexpr int kTrueColour = 1 << 24;

  std::string text = " ";  // the character, UTF-8
  int foreground = kDefaultColour;
  int background = kDefaultColour;
  bool reverse = false;
};

// A screen as capture-pane showed it. Rows and columns count from 1, as on
// the terminal; cells past the end of a captured line are blank.
class PaneScreen {
 public:
  // Reads the output of "capture-pane -p -e": text with SGR sequences.
  static PaneScreen parse(const std::string& captured);

  int rowCount() const { return static_cast<int>(rows_.size()); }
  // The text of a row without its trailing blanks; "" past the last row.
  std::string row(int row) const;
  // The whole screen, a numbered line per row, for failure messages.
  std::string dump() const;
  const PaneCell& cell(int column, int row) const;

 private:
  std::vector<std::vector<PaneCell>> rows_;
};

class TmuxSession {
 public:
  // The tmux program found on PATH, if there is one.
  static std::optional<std::string> findTmux();

  // Starts a server with a socket name of its own, no configuration file,
  // and a detached session `columns` by `rows` running `command` through
  // /bin/sh. Throws std::runtime_error when tmux fails or the pane does not
  // get the size asked for.
  TmuxSession(const std::string& tmux, int columns, int rows, const std::string& command);
  // Kills the server and with it everything still running in the pane.
  ~TmuxSession();
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  // Sends keys by their tmux names ("Enter", "Escape", "Left", "C-y", ...).
  void keys(const std::vector<std::string>& names);
  // Sends `text` literally, a key per character.
  void type(const std::string& text);
  // Gives the pane's window a new size; the program in it gets SIGWINCH.
  void resize(int columns, int rows);
  // Copies everything the pane's program writes from now on to `file`.
  void pipeOutputTo(const std::filesystem::path& file);

  // The screen as it is now.
  PaneScreen capture();
  // The screen with lines the terminal wrapped joined into one row.
  PaneScreen captureJoined();
  // A tmux format expanded for the pane, e.g. "#{cursor_x}" (0-based).
  std::string query(const std::string& format);

  // Captures the screen until `done` holds for it or `timeout` has passed;
  // gives back the last capture, and whether `done` held, in `holds`.
  PaneScreen waitFor(const std::function<bool(const PaneScreen&)>& done, bool& holds,
                     std::chrono::milliseconds timeout = std::chrono::seconds(5));

 private:
  std::string run(const std::vector<std::string>& args);
  void stopServer() noexcept;

  std::string tmux_;
  std::string server_;
  std::string socket_;  // the server's socket file, once known
};

// Waits until `path` exists, for at most `timeout`; true if it does.
bool waitForFile(const std::filesystem::path& path, std::chrono::milliseconds timeout = std::chrono::seconds(5));

// `text` quoted for /bin/sh as one word.
std::string shellQuote(const std::string& text);
