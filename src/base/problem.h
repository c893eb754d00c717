#pragma once

#include <exception>
#include <optional>
#include <string>
#include <utility>

#include "base/console_text.h"
#include "base/process_exit.h"

namespace webtally {

// A problem found, as a value for the caller to report and act on: its
// words without colour codes (the program's own as coloured pieces, texts
// from outside as literal or host pieces), and the hint line telling where
// the program looked and what to do (empty for none). Whoever shows it
// gives it its colours.
struct Problem {
  ConsoleText text;
  ConsoleText hint = {};
};

// A problem that ends what was under way: a page that cannot be built, and
// with it the run that builds it, with exit status `status`.
struct Failure {
  Problem problem;
  int status = 255;
  // The I/O failure report ("Runtime error N at ..."): one line shown as
  // it stands, not in the colours of a fatal error.
  bool ioReport = false;
  // The line ends after the message of one that is no I/O report: 2 (an
  // empty line follows) for a fatal error, 1 for an interruption's report.
  int lineEnds = 2;

  // A thrown I/O failure (ioFailure), caught where it ends a page or a run.
  static Failure of(const ProcessExit& exit) {
    return Failure{
        .problem = {ConsoleText().literal(exit.text()), exit.hint()}, .status = exit.status(), .ioReport = true};
  }
};

// A failure that must unwind the code it happens in to be reported (an
// interrupted settings editor gives the terminal back on its way out):
// thrown, and caught where the run ends, which reports it as any other.
class FailureThrown : public std::exception {
 public:
  explicit FailureThrown(Failure failure) : failure_(std::move(failure)), what_(failure_.problem.text.joined()) {}
  const Failure& failure() const noexcept { return failure_; }
  const char* what() const noexcept override { return what_.c_str(); }

 private:
  Failure failure_;
  std::string what_;
};

// How a run ended: its exit status, and the failure it ended with, which
// the caller reports (none where the run said all it had to say itself).
struct [[nodiscard]] RunEnd {
  int status = 0;
  std::optional<Failure> failure = std::nullopt;

  static RunEnd of(Failure failure) {
    const int status = failure.status;
    return RunEnd{status, std::move(failure)};
  }
};

}  // namespace webtally
