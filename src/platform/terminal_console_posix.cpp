#include "platform/terminal_console.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <string>

#include "platform/colour_policy.h"
#include "platform/process_exit.h"

namespace webtally {
namespace {

constexpr std::size_t kFlushThreshold = 64 * 1024;

[[noreturn]] void throwWriteFailure(const std::string& reason) {
  throw ioFailure(dos_error::writeError, "write of standard output (" + reason + ")");
}

// Writes all of `bytes`, going on after partial writes and interruptions.
void writeAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
      continue;
    }
    if (n == 0) throwWriteFailure("nothing written");
    const int error = errno;
    if (error == EINTR) continue;
    if (error == EAGAIN || error == EWOULDBLOCK) {
      // A descriptor inherited in non-blocking mode: wait until it takes
      // more instead of spinning or giving up on a full pipe.
      pollfd waiter{fd, POLLOUT, 0};
      if (::poll(&waiter, 1, -1) >= 0 || errno == EINTR) continue;
      throwWriteFailure(std::strerror(errno));
    }
    throwWriteFailure(std::strerror(error));
  }
}

}  // namespace

TerminalConsole::TerminalConsole(int fd, bool colour) : fd_(fd), encoder_(colour) {}

TerminalConsole::~TerminalConsole() {
  // Ending without finish() (say, while an exception unwinds) should still
  // leave the terminal in its own colours; a failure here has nowhere to go.
  try {
    finish();
  } catch (...) {
  }
}

void TerminalConsole::putChar(std::uint8_t c) {
  encoder_.putChar(c);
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
  // repeated by the destructor's last flush.
  const std::string bytes = encoder_.takeBytes();
  writeAll(fd_, bytes);
}

void TerminalConsole::finish() {
  encoder_.finish();
  flush();
}

void TerminalConsole::flushIfLarge() {
  if (encoder_.pendingBytes() > kFlushThreshold) flush();
}

bool isTerminal(int fd) { return ::isatty(fd) == 1; }

std::unique_ptr<TerminalConsole> makeStdoutConsole(const Environment& env) {
  return std::make_unique<TerminalConsole>(STDOUT_FILENO, colourWanted(isTerminal(STDOUT_FILENO), env));
}

}  // namespace webtally
