#include <cerrno>
#include <cstddef>
#include <cstring>
#include <string>

#include <unistd.h>

#include "base/process_exit.h"
#include "platform/fd_io_posix.h"
#include "platform/terminal_console.h"

namespace webtally {
namespace {

constexpr std::size_t kFlushThreshold = 64 * 1024;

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
  // repeated by the destructor's last flush.
  const std::string bytes = encoder_.takeBytes();
  writeAllToFd(fd_, bytes, fd_ == STDERR_FILENO ? "standard error" : "standard output");
}

void TerminalConsole::finish() {
  encoder_.finish();
  flush();
}

void TerminalConsole::forgetShownColours() { encoder_.forgetShownColours(); }

void TerminalConsole::flushIfLarge() {
  if (encoder_.pendingBytes() > kFlushThreshold) flush();
}

bool isTerminal(int fd) { return ::isatty(fd) == 1; }

bool stdoutIsTerminal() { return isTerminal(STDOUT_FILENO); }

std::unique_ptr<TerminalConsole> makeStdoutConsole(bool colour) {
  return std::make_unique<TerminalConsole>(STDOUT_FILENO, colour);
}

bool stderrIsTerminal() { return isTerminal(STDERR_FILENO); }

std::unique_ptr<TerminalConsole> makeStderrConsole(bool colour) {
  return std::make_unique<TerminalConsole>(STDERR_FILENO, colour);
}

}  // namespace webtally
