#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include <windows.h>

#include "platform/handle_io_win32.h"
#include "platform/terminal_console.h"

namespace webtally {
namespace {

constexpr std::size_t kFlushThreshold = 64 * 1024;

// Console modes this process changed, put back when it ends: the console
// belongs to the shell that started the program, which should get it back
// as it was. They are put back only at exit because standard output and
// standard error share one console screen, and the first console object to
// go must not switch colour sequences off under the second.
class ModeRestorer {
 public:
  ~ModeRestorer() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) ::SetConsoleMode(it->first, it->second);
  }
  void remember(HANDLE console, DWORD mode) { saved_.emplace_back(console, mode); }

 private:
  std::vector<std::pair<HANDLE, DWORD>> saved_;
};

ModeRestorer& modeRestorer() {
  static ModeRestorer restorer;
  return restorer;
}

// Whether colour sequences sent to the descriptor show as colours. A file
// or pipe takes them as bytes like any other (colour there was asked for
// explicitly); a console needs its virtual-terminal processing, which
// Windows before 10 does not have, and where it cannot be switched on the
// sequences would show as text.
bool coloursCanShow(int fd) {
  const HANDLE handle = handleOfDescriptor(fd);
  DWORD mode = 0;
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE || !::GetConsoleMode(handle, &mode)) return true;
  if ((mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0) return true;
  if (!::SetConsoleMode(handle, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING)) return false;
  modeRestorer().remember(handle, mode);
  return true;
}

}  // namespace

TerminalConsole::TerminalConsole(int fd, bool colour) : fd_(fd), encoder_(colour && coloursCanShow(fd)) {}

TerminalConsole::~TerminalConsole() {
  // Ending without finish() (say, while an exception unwinds) should still
  // leave the console in its own colours; a failure here has nowhere to go.
  try {
    finish();
  } catch (...) {
  }
}

void TerminalConsole::putChar(std::uint8_t c) {
  encoder_.putChar(c);
  flushIfLarge();
}

void TerminalConsole::putGlyph(std::uint8_t c) {
  encoder_.putGlyph(c);
  flushIfLarge();
}

void TerminalConsole::lineEnd() {
  encoder_.lineEnd();
  flushIfLarge();
}

void TerminalConsole::setForeground(std::uint8_t v) { encoder_.setForeground(v); }

void TerminalConsole::setBackground(std::uint8_t v) { encoder_.setBackground(v); }

TextAttribute TerminalConsole::attribute() const { return encoder_.attribute(); }

void TerminalConsole::flush() {
  // The bytes leave the buffer before the write, so a failed write is not
  // repeated by the destructor's last flush. The encoder hands over whole
  // characters only, which a console needs (see writeAllToHandle).
  const std::string bytes = encoder_.takeBytes();
  writeAllToHandle(handleOfDescriptor(fd_), bytes, fd_ == 2 ? "standard error" : "standard output");
}

void TerminalConsole::finish() {
  encoder_.finish();
  flush();
}

void TerminalConsole::forgetShownColours() { encoder_.forgetShownColours(); }

void TerminalConsole::flushIfLarge() {
  if (encoder_.pendingBytes() > kFlushThreshold) flush();
}

bool isTerminal(int fd) { return isConsoleHandle(handleOfDescriptor(fd)); }

bool stdoutIsTerminal() { return isTerminal(1); }

std::unique_ptr<TerminalConsole> makeStdoutConsole(bool colour) { return std::make_unique<TerminalConsole>(1, colour); }

bool stderrIsTerminal() { return isTerminal(2); }

std::unique_ptr<TerminalConsole> makeStderrConsole(bool colour) { return std::make_unique<TerminalConsole>(2, colour); }

}  // namespace webtally
