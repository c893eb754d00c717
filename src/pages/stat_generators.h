#pragma once

#include "pages/stat_kind.h"
#include "run/run_context.h"

namespace webtally {

// Builds one page: reports progress, checks that the data file and both
// templates exist, and expands the template. A missing data file is
// reported and skipped, except HISTORY.DAT, whose absence is fatal, as is a
// missing template.
void generatePage(RunContext& ctx, StatKind kind);

}  // namespace webtally
