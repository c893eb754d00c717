#pragma once

#include <exception>
#include <string>
#include <utility>

#include "base/console_text.h"

namespace webtally {

// The one way the program ends: thrown wherever the run cannot (or need not)
// go on, and caught in one place, runAndReport (run/run_sequence.h), which
// writes the message and gives `status` back for main to return.
// (webtally-setup, a program of its own, reports it in its own main.)
//
// A coloured exit carries a message for the colour-code writer, which may
// hold literal pieces (see ConsoleText), and a number of line ends; a plain
// exit (the I/O failure report) carries a finished line that is written as
// it stands, glyph for glyph.
class ProcessExit : public std::exception {
 public:
  enum class Style { coloured, plain };

  // With Style::coloured, `text` is one coloured piece; with Style::plain,
  // one literal piece.
  ProcessExit(int status, std::string text, int lineEnds, Style style)
      : ProcessExit(status, style == Style::plain ? ConsoleText().literal(text) : ConsoleText(text), lineEnds, style) {}
  // A coloured exit whose message has literal pieces.
  ProcessExit(int status, ConsoleText message, int lineEnds)
      : ProcessExit(status, std::move(message), lineEnds, Style::coloured) {}

  int status() const noexcept { return status_; }
  // The message's pieces run together (ConsoleText::joined).
  const std::string& text() const noexcept { return text_; }
  const ConsoleText& message() const noexcept { return message_; }
  int lineEnds() const noexcept { return lineEnds_; }
  Style style() const noexcept { return style_; }
  const char* what() const noexcept override { return text_.c_str(); }

  // The same end with another exit status.
  ProcessExit withStatus(int status) const {
    ProcessExit changed = *this;
    changed.status_ = status;
    return changed;
  }

  // The line shown after the message, indented, telling where the program
  // looked and what to do; empty for none.
  const ConsoleText& hint() const noexcept { return hint_; }
  ProcessExit& withHint(ConsoleText hint) {
    hint_ = std::move(hint);
    return *this;
  }

 private:
  ProcessExit(int status, ConsoleText message, int lineEnds, Style style)
      : status_(status), message_(std::move(message)), text_(message_.joined()), lineEnds_(lineEnds), style_(style) {}

  int status_;
  ConsoleText message_;
  std::string text_;
  int lineEnds_;
  Style style_;
  ConsoleText hint_;
};

// DOS-style numbers of the I/O failure report; they double as exit statuses.
namespace dos_error {
inline constexpr int fileNotFound = 2;
inline constexpr int pathNotFound = 3;
inline constexpr int tooManyOpenFiles = 4;
inline constexpr int accessDenied = 5;
inline constexpr int readError = 100;   // also a read past the end of a file
inline constexpr int writeError = 101;  // also a full disk
}  // namespace dos_error

// The I/O failure report: "Runtime error N at LOCATION." with status N.
// `location` names the operation and the file, for example
// "read of webtally.cfg (file too short)".
inline ProcessExit ioFailure(int dosNumber, const std::string& location) {
  return ProcessExit(dosNumber, "Runtime error " + std::to_string(dosNumber) + " at " + location + ".", 1,
                     ProcessExit::Style::plain);
}

}  // namespace webtally
