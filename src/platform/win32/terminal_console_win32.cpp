#include <string>
#include <utility>
#include <vector>

#include <windows.h>

#include "platform/terminal_console.h"
#include "platform/win32/handle_io_win32.h"

namespace webtally {
namespace {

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

// The rest of TerminalConsole is the same on every system
// (terminal_console.cpp).

TerminalConsole::TerminalConsole(int fd, bool colour) : fd_(fd), encoder_(colour && coloursCanShow(fd)) {}

void TerminalConsole::flush() {
  // The bytes leave the buffer before the write, so a failed write is not
  // repeated by the destructor's last flush. The encoder hands over whole
  // characters only, which a console needs (see writeAllToHandle).
  const std::string bytes = encoder_.takeBytes();
  writeAllToHandle(handleOfDescriptor(fd_), bytes, fd_ == 2 ? "standard error" : "standard output");
}

bool isTerminal(int fd) { return isConsoleHandle(handleOfDescriptor(fd)); }

}  // namespace webtally
