#include <string>

#include <unistd.h>

#include "platform/posix/fd_io_posix.h"
#include "platform/terminal_console.h"

namespace webtally {

// The rest of TerminalConsole is the same on every system
// (terminal_console.cpp).

TerminalConsole::TerminalConsole(int fd, bool colour) : fd_(fd), encoder_(colour) {}

void TerminalConsole::flush() {
  // The bytes leave the buffer before the write, so a failed write is not
  // repeated by the destructor's last flush.
  const std::string bytes = encoder_.takeBytes();
  writeAllToFd(fd_, bytes, fd_ == STDERR_FILENO ? "standard error" : "standard output");
}

bool isTerminal(int fd) { return ::isatty(fd) == 1; }

}  // namespace webtally
