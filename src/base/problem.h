#pragma once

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

  // A thrown I/O failure (ioFailure), caught where it ends a page.
  static Failure of(const ProcessExit& exit) {
    return Failure{.problem = {ConsoleText().literal(exit.text()), exit.hint()},
                   .status = exit.status(),
                   .ioReport = exit.style() == ProcessExit::Style::plain};
  }

  // The failure as the run's end: a fatal error in light red, a grey blank
  // and an empty line; the I/O report as it stands.
  ProcessExit asExit() const {
    if (ioReport) {
      return ProcessExit(status, problem.text.joined(), 1, ProcessExit::Style::plain).withHint(problem.hint);
    }
    ConsoleText message("`@");
    message.append(problem.text).coloured("`7 ");
    return ProcessExit(status, std::move(message), 2).withHint(problem.hint);
  }
};

}  // namespace webtally
