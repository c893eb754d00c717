/*
 * Runs a command in a pane of a tmux server started for it alone, and turns what the pane shows
 * into cells a test can look at. Commands to the server go through run(), which throws when tmux
 * reports a failure; stopping the server is the exception, as it must not throw. A capture comes
 * back as text with escape sequences, and PaneScreen::parse walks it with a pen that holds the
 * current attributes and stamps them on each cell. Waiting is done by polling: capture, test,
 * sleep, until the condition holds or the deadline passes.
 */
#include "tmux_session.h"

#include <atomic>
#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <thread>

#include <unistd.h>

#include "binary_runner.h"

namespace {

// Attributes as a run of SGR parameters leaves them.
struct Pen {
  int foreground = PaneCell::kDefaultColour;
  int background = PaneCell::kDefaultColour;
  bool reverse = false;
};

int number(const std::string& parameter) {
  // A parameter with sub-parameters ("4:3") counts by its first part.
  const std::string head = parameter.substr(0, parameter.find(':'));
  // An empty parameter counts as 0, so ESC[m resets the pen just as ESC[0m does.
  return head.empty() ? 0 : std::atoi(head.c_str());
}

// Reads the colour that follows 38 or 48 at `i`, moving `i` past it.
int extendedColour(const std::vector<std::string>& params, std::size_t& i) {
  if (i + 1 < params.size() && number(params[i + 1]) == 5 && i + 2 < params.size()) {
    const int index = number(params[i + 2]);
    // Leaves i on the last parameter used, because the caller's loop adds one more. In
    // 1;38;5;196;7 it goes from 1 to 3, and the 7 is read next, as reverse.
    i += 2;
    return index;
  }
  if (i + 1 < params.size() && number(params[i + 1]) == 2 && i + 4 < params.size()) {
    // Red, green and blue are packed one byte each: 255;128;0 gives 0xFF8000 before the
    // kTrueColour mark is added.
    const int rgb = (number(params[i + 2]) << 16) | (number(params[i + 3]) << 8) | number(params[i + 4]);
    i += 4;
    return PaneCell::kTrueColour | rgb;
  }
  return PaneCell::kDefaultColour;
}

void applySgr(const std::string& sequence, Pen& pen) {
  std::vector<std::string> params;
  std::string part;
  for (char c : sequence) {
    if (c == ';') {
      params.push_back(part);
      part.clear();
    } else {
      part += c;
    }
  }
  params.push_back(part);
  for (std::size_t i = 0; i < params.size(); ++i) {
    const int code = number(params[i]);
    if (code == 0) {
      pen = Pen{};
    } else if (code == 7) {
      pen.reverse = true;
    } else if (code == 27) {
      pen.reverse = false;
    } else if (code >= 30 && code <= 37) {
      pen.foreground = code - 30;
    } else if (code == 38) {
      pen.foreground = extendedColour(params, i);
    } else if (code == 39) {
      pen.foreground = PaneCell::kDefaultColour;
    } else if (code >= 40 && code <= 47) {
      pen.background = code - 40;
    } else if (code == 48) {
      pen.background = extendedColour(params, i);
    } else if (code == 49) {
      pen.background = PaneCell::kDefaultColour;
    } else if (code >= 90 && code <= 97) {
      // Bright colours follow the eight plain ones, so 91 becomes 9, the same value that 38;5;9
      // gives.
      pen.foreground = code - 90 + 8;
    } else if (code >= 100 && code <= 107) {
      pen.background = code - 100 + 8;
    }
  }
}

// Gives the length of a character from its first byte: 0xE2 means 3 bytes. A stray continuation
// byte counts as 1, so the scan still moves on.
std::size_t utf8Length(unsigned char lead) {
  if (lead >= 0xF0) return 4;
  if (lead >= 0xE0) return 3;
  if (lead >= 0xC0) return 2;
  return 1;
}

// The process id keeps apart test programs that run at the same time, and the counter keeps apart
// the sessions within one of them.
std::string uniqueServerName() {
  static std::atomic<int> counter{0};
  return "webtally-test-" + std::to_string(::getpid()) + "-" + std::to_string(++counter);
}

}  // namespace

PaneScreen PaneScreen::parse(const std::string& captured) {
  PaneScreen screen;
  // The first row exists before any character, and each line end opens another: "a\nb\n" makes
  // three, of which the empty last one is removed at the end.
  screen.rows_.emplace_back();
  // tmux writes only the changes of attributes, also from one line to the
  // next, so the pen carries over line ends.
  Pen pen;
  std::size_t i = 0;
  while (i < captured.size()) {
    const char c = captured[i];
    if (c == '\n') {
      screen.rows_.emplace_back();
      ++i;
    } else if (c == '\x1b' && i + 1 < captured.size() && captured[i + 1] == '[') {
      std::size_t end = i + 2;
      while (end < captured.size() && !(captured[end] >= 0x40 && captured[end] <= 0x7E)) ++end;
      // Other control sequences are skipped without effect. For ESC[31m, end is i + 4 and the part
      // passed on is "31".
      if (end < captured.size() && captured[end] == 'm') applySgr(captured.substr(i + 2, end - i - 2), pen);
      i = end + 1;
    } else if (c == '\x1b' && i + 1 < captured.size() && captured[i + 1] == ']') {
      // A string command (a hyperlink, say): up to BEL or ESC backslash.
      std::size_t end = i + 2;
      while (end < captured.size() && captured[end] != '\a' && captured[end] != '\x1b') ++end;
      // ESC backslash takes two bytes and BEL one. If the command never ends, i lands past the
      // text and the loop stops.
      i = end + (end < captured.size() && captured[end] == '\x1b' ? 2 : 1);
    } else if (c == '\x1b') {
      i += 2;
    } else {
      const std::size_t length = utf8Length(static_cast<unsigned char>(c));
      PaneCell cell;
      cell.text = captured.substr(i, length);
      cell.foreground = pen.foreground;
      cell.background = pen.background;
      cell.reverse = pen.reverse;
      screen.rows_.back().push_back(cell);
      i += length;
    }
  }
  // The line end after the last row does not start another one.
  if (!captured.empty() && captured.back() == '\n') screen.rows_.pop_back();
  return screen;
}

// Rows count from 1. A row outside the screen reads as empty, just like a blank one; rowCount()
// tells them apart.
std::string PaneScreen::row(int row) const {
  if (row < 1 || row > rowCount()) return "";
  std::string text;
  for (const PaneCell& cell : rows_[static_cast<std::size_t>(row - 1)]) text += cell.text;
  const std::size_t end = text.find_last_not_of(' ');
  return end == std::string::npos ? "" : text.substr(0, end + 1);
}

std::string PaneScreen::dump() const {
  std::ostringstream out;
  for (int r = 1; r <= rowCount(); ++r) out << (r < 10 ? " " : "") << r << "|" << row(r) << "\n";
  return out.str();
}

const PaneCell& PaneScreen::cell(int column, int row) const {
  // Static, so that the reference returned for a place outside the screen stays valid after the
  // call.
  static const PaneCell blank;
  if (row < 1 || row > rowCount()) return blank;
  const auto& cells = rows_[static_cast<std::size_t>(row - 1)];
  if (column < 1 || column > static_cast<int>(cells.size())) return blank;
  return cells[static_cast<std::size_t>(column - 1)];
}

std::optional<std::string> TmuxSession::findTmux() {
  const char* path = std::getenv("PATH");
  std::istringstream dirs(path != nullptr ? path : "/usr/bin:/bin");
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    if (dir.empty()) continue;
    const std::string candidate = dir + "/tmux";
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return std::nullopt;
}

TmuxSession::TmuxSession(const std::string& tmux, int columns, int rows, const std::string& command)
    : tmux_(tmux), server_(uniqueServerName()) {
  // More than one word after the options: tmux runs the program itself,
  // whatever the user's shell is.
  run({"new-session", "-d", "-x", std::to_string(columns), "-y", std::to_string(rows), "/bin/sh", "-c", command});
  try {
    // Asked for now because stopServer() needs the path once the server is gone and can no longer
    // answer.
    socket_ = query("#{socket_path}");
    const std::string size = query("#{pane_width}x#{pane_height}");
    const std::string wanted = std::to_string(columns) + "x" + std::to_string(rows);
    if (size != wanted) throw std::runtime_error("tmux made a pane of " + size + " instead of " + wanted);
  } catch (...) {
    // The destructor does not run for an object that was never made.
    stopServer();
    throw;
  }
}

TmuxSession::~TmuxSession() { stopServer(); }

// Called from the destructor and while another exception is being handled, so nothing may escape.
// It uses runBinary directly because run() would turn a nonzero status into an exception.
void TmuxSession::stopServer() noexcept {
  try {
    runBinary(tmux_, {"-L", server_, "-f", "/dev/null", "kill-server"}, "/");
  } catch (...) {
    // A server that cannot be reached has nothing left to stop.
  }
  // The server leaves its socket file behind.
  std::error_code ignored;
  // The error_code form does not throw when the file is already gone. socket_ is still empty if
  // the first query failed.
  if (!socket_.empty()) std::filesystem::remove(socket_, ignored);
}

std::string TmuxSession::run(const std::vector<std::string>& args) {
  // -L selects this session's own server, and -f /dev/null keeps the user's tmux configuration
  // from changing how it behaves.
  std::vector<std::string> full = {"-L", server_, "-f", "/dev/null"};
  full.insert(full.end(), args.begin(), args.end());
  // A test run from inside tmux must not talk to that tmux.
  const RunResult r = runBinary(tmux_, full, "/", {}, {"TMUX", "TMUX_PANE"});
  if (r.status != 0)
    throw std::runtime_error("tmux " + args.front() + " failed (" + std::to_string(r.status) + "): " + r.err);
  return r.out;
}

void TmuxSession::keys(const std::vector<std::string>& names) {
  std::vector<std::string> args = {"send-keys"};
  args.insert(args.end(), names.begin(), names.end());
  run(args);
}

void TmuxSession::type(const std::string& text) {
  // -l sends the characters as they are; without it, the text "Enter" would press that key.
  if (!text.empty()) run({"send-keys", "-l", text});
}

void TmuxSession::resize(int columns, int rows) {
  run({"resize-window", "-x", std::to_string(columns), "-y", std::to_string(rows)});
}

void TmuxSession::pipeOutputTo(const std::filesystem::path& file) {
  // tmux gives this command to a shell, so the file name has to be quoted.
  run({"pipe-pane", "cat > " + shellQuote(file.string())});
}

PaneScreen TmuxSession::capture() { return PaneScreen::parse(run({"capture-pane", "-p", "-e"})); }

// -J joins wrapped lines, so a row here can be longer than the pane is wide, and row numbers need
// not match the pane's.
PaneScreen TmuxSession::captureJoined() { return PaneScreen::parse(run({"capture-pane", "-p", "-e", "-J"})); }

std::string TmuxSession::query(const std::string& format) {
  std::string value = run({"display-message", "-p", format});
  if (!value.empty() && value.back() == '\n') value.pop_back();
  return value;
}

PaneScreen TmuxSession::waitFor(const std::function<bool(const PaneScreen&)>& done, bool& holds,
                                std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    PaneScreen screen = capture();
    holds = done(screen);
    // The condition is tried at least once, even with a timeout of zero. On a timeout the last
    // screen is still returned, and holds is false.
    if (holds || std::chrono::steady_clock::now() >= deadline) return screen;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

bool waitForFile(const std::filesystem::path& path, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!std::filesystem::exists(path)) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // True says that the file exists, not that its writer has finished.
  return true;
}

std::string shellQuote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'') {
      // A single quote cannot stand inside single quotes, so the quoting is closed, an escaped
      // quote added, and the quoting opened again: it's becomes 'it'\''s'.
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}
