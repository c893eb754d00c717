#pragma once

#include <cstdint>
#include <memory>

#include "terminal/console.h"
#include "terminal/encoding_console.h"

namespace webtally {

// A console on a terminal (or a pipe or file) reached through a file
// descriptor. Characters are encoded as EncodingConsole does; the bytes are
// kept in memory and written by flush(), and also whenever more than about
// 64 KiB are waiting. A pipe or file gets the bytes as they are on every
// system (a line end is LF). A Windows console is given the same text as
// UTF-16, whatever its code page, and shows colours through its
// virtual-terminal processing, which is switched on for the run; where it
// cannot be, no colour sequence is sent. A failed write throws the I/O
// failure report (DOS error 101, "write of standard output (reason)").
class TerminalConsole : public Console {
 public:
  TerminalConsole(int fd, bool colour);
  // Tries a last finish(); errors are swallowed.
  ~TerminalConsole() override;

  TerminalConsole(const TerminalConsole&) = delete;
  TerminalConsole& operator=(const TerminalConsole&) = delete;

  void putChar(std::uint8_t c) override;
  void putGlyph(std::uint8_t c) override;
  void putUnicode(char32_t cp) override;
  void lineEnd() override;
  void setForeground(std::uint8_t v) override;
  void setBackground(std::uint8_t v) override;
  TextAttribute attribute() const override;
  void flush() override;

  // Resets the terminal's colours if any colour sequence was sent, then
  // flushes.
  void finish() override;
  void forgetShownColours() override;

 private:
  void flushIfLarge();

  int fd_;
  EncodingConsole encoder_;
};

// Whether fd is a terminal: on Windows a console, which the NUL device is
// not.
bool isTerminal(int fd);
bool stdoutIsTerminal();
bool stderrIsTerminal();

// The console on standard output, with colour sequences when `colour`.
std::unique_ptr<TerminalConsole> makeStdoutConsole(bool colour);
// The console on standard error, for problems and for the reports that
// standard output could not take; with colour sequences when `colour`.
std::unique_ptr<TerminalConsole> makeStderrConsole(bool colour = false);

}  // namespace webtally
