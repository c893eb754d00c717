#pragma once

#include "base/problem.h"
#include "pages/page_input.h"
#include "pages/page_kind.h"
#include "pages/page_plan.h"

namespace webtally {

// What became of a page.
struct [[nodiscard]] PageOutcome {
  enum class Kind {
    // Built with its records.
    built,
    // Built with an empty list, of a file a board may well lack.
    empty,
    // Not built, for `failure.problem`; the run goes on.
    skipped,
    // Not built, and the run ends with `failure`.
    failed,
    // An optional page whose template is not there: not built, nothing said.
    absent,
  };
  Kind kind = Kind::built;
  Failure failure = {};
};

// Carries out `plan`: shows the page's progress, checks that the page may
// be written (checkBeforeWriting), takes the plan's step with the kept
// callers, and expands the templates with the records the plan names. Its
// outcome is reported by reportPageOutcome; nothing ends the process, so a
// failed page leaves a long-running one running. While it builds, the line
// of a linked file read in place of the data file, and the warnings of the
// kept callers and of a replaced file's ownership, are shown.
PageOutcome buildPage(const PageInput& input, const PagePlan& plan);

// Shows what became of a page: "done." (or the kind's text for an empty
// list) on the progress line, or the problem it was skipped for on the
// problem stream. A failed page is the caller's to report, as the end of
// its run.
void reportPageOutcome(const PageInput& input, const PagePlan& plan, const PageOutcome& outcome);

// Plans, builds and reports one page of `kind`, as a run does; the outcome
// is given back, a failure unreported.
PageOutcome generatePage(const PageInput& input, const PageKind& kind);

}  // namespace webtally
