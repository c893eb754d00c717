#include "pages/generate_page.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "bbsdata/record_stream.h"
#include "colour/colour_writer.h"
#include "colour/path_hint.h"
#include "pages/output_writer.h"
#include "pages/page_records.h"
#include "pages/template_expansion.h"

namespace webtally {
namespace {

PageOutcome failedWith(Failure failure) {
  return PageOutcome{.kind = PageOutcome::Kind::failed, .failure = std::move(failure)};
}

PageOutcome expand(const PageInput& input, const PagePlan& plan) {
  if (std::optional<Failure> shared = sharedPageFile(input, *plan.kind)) return failedWith(std::move(*shared));
  if (std::optional<Failure> refused = checkBeforeWriting(input.fs, plan.pageName, runInputs(input))) {
    return failedWith(std::move(*refused));
  }
  PageData data = plan.data;
  const PageKind& kind = *plan.records;
  const std::unique_ptr<InputFile> file =
      plan.readsRecords ? openPageRecords(input, kind, data, plan.kept) : std::make_unique<BytesInputFile>();
  PageInput fitted = input;
  fitted.layouts = &data.layouts;
  RecordStream records(*file, kind.recordSize(data.layouts), data.fileName);
  expandTemplate(fitted, kind, PageFiles{plan.pageTemplate, plan.rowTemplate, plan.pageName}, records, data.source);
  const bool none = records.recordCount() == 0 && !plan.kind->emptyText.empty();
  return PageOutcome{.kind = none ? PageOutcome::Kind::empty : PageOutcome::Kind::built};
}

}  // namespace

// Paths and prefixes come from the settings and the system record, so they
// go to the console as literal pieces: a "`4" or a carriage return in one
// is shown, not obeyed.
PageOutcome buildPage(const PageInput& input, const PagePlan& plan) {
  if (plan.verdict == PlanVerdict::absent) return PageOutcome{.kind = PageOutcome::Kind::absent};
  writeColoured(input.console, std::string(plan.kind->progressText), 0);
  if (plan.verdict == PlanVerdict::skip) {
    return PageOutcome{.kind = PageOutcome::Kind::skipped, .failure = {.problem = plan.problem}};
  }
  if (plan.data.source == ListingSource::linkedFile) {
    writeColoured(input.console,
                  ConsoleText("`7from ").literal(plan.data.directory).coloured(plan.records->linked.readingText), 0);
  }
  // With the data file found, what is fatal is a missing template.
  if (plan.verdict == PlanVerdict::fatal) return failedWith(Failure{.problem = plan.problem});
  try {
    return expand(input, plan);
  } catch (const ProcessExit& failure) {
    // An I/O failure ends this page (and the run that builds it), not the
    // process: the caller reports it.
    return failedWith(Failure::of(failure));
  }
}

void reportPageOutcome(const PageInput& input, const PagePlan& plan, const PageOutcome& outcome) {
  switch (outcome.kind) {
    case PageOutcome::Kind::built:
      writeColoured(input.console, "`0done.", 1);
      return;
    case PageOutcome::Kind::empty:
      writeColoured(input.console, std::string(plan.kind->emptyText), 1);
      return;
    case PageOutcome::Kind::skipped:
      writeProblem(input.problemConsole(), ConsoleText("`@").append(outcome.failure.problem.text),
                   outcome.failure.problem.hint);
      return;
    case PageOutcome::Kind::failed:
    case PageOutcome::Kind::absent:
      return;
  }
}

PageOutcome generatePage(const PageInput& input, const PageKind& kind) {
  const PagePlan plan = planPage(input, kind);
  PageOutcome outcome = buildPage(input, plan);
  reportPageOutcome(input, plan, outcome);
  return outcome;
}

}  // namespace webtally
