#include "platform/terminal_console.h"

#include <cstddef>

namespace webtally {
namespace {

constexpr std::size_t kFlushThreshold = 64 * 1024;
// The standard descriptors, the same on every system.
constexpr int kStdout = 1;
constexpr int kStderr = 2;

}  // namespace

// What follows is the same on every system; the constructor, flush() and
// isTerminal() are in terminal_console_posix.cpp and _win32.cpp.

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

void TerminalConsole::putUnicode(char32_t cp) {
  encoder_.putUnicode(cp);
  flushIfLarge();
}

void TerminalConsole::lineEnd() {
  encoder_.lineEnd();
  flushIfLarge();
}

void TerminalConsole::setForeground(std::uint8_t v) { encoder_.setForeground(v); }

void TerminalConsole::setBackground(std::uint8_t v) { encoder_.setBackground(v); }

TextAttribute TerminalConsole::attribute() const { return encoder_.attribute(); }

void TerminalConsole::finish() {
  encoder_.finish();
  flush();
}

void TerminalConsole::forgetShownColours() { encoder_.forgetShownColours(); }

void TerminalConsole::flushIfLarge() {
  if (encoder_.pendingBytes() > kFlushThreshold) flush();
}

bool stdoutIsTerminal() { return isTerminal(kStdout); }

std::unique_ptr<TerminalConsole> makeStdoutConsole(bool colour) {
  return std::make_unique<TerminalConsole>(kStdout, colour);
}

bool stderrIsTerminal() { return isTerminal(kStderr); }

std::unique_ptr<TerminalConsole> makeStderrConsole(bool colour) {
  return std::make_unique<TerminalConsole>(kStderr, colour);
}

}  // namespace webtally
