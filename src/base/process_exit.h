#pragma once

#include <exception>
#include <string>
#include <utility>

#include "base/console_text.h"

namespace webtally {

// The I/O failure report ("Runtime error N at LOCATION.", status N): thrown
// where a read or write fails, deep in a file system or console call, and
// caught where a page or the run ends, which gives it back as a Failure
// (base/problem.h) for its caller to report. Its text is a finished line,
// shown as it stands, glyph for glyph. (webtally-setup, a program of its
// own, reports it in its own main.)
class ProcessExit : public std::exception {
 public:
  ProcessExit(int status, std::string text) : status_(status), text_(std::move(text)) {}

  int status() const noexcept { return status_; }
  const std::string& text() const noexcept { return text_; }
  const char* what() const noexcept override { return text_.c_str(); }

  // The line shown after the report, indented, telling where the program
  // looked and what to do; empty for none.
  const ConsoleText& hint() const noexcept { return hint_; }
  ProcessExit& withHint(ConsoleText hint) {
    hint_ = std::move(hint);
    return *this;
  }

 private:
  int status_;
  std::string text_;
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
  return ProcessExit(dosNumber, "Runtime error " + std::to_string(dosNumber) + " at " + location + ".");
}

}  // namespace webtally
