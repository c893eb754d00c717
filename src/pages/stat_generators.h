#pragma once

#include "pages/page_input.h"
#include "pages/page_kind.h"

namespace webtally {

// Builds one page: reports progress, checks that the data file and both
// templates exist, and expands the template. A missing data file is
// reported and skipped, except where the kind cannot do without it (then
// the run ends with a fatal error), as it does for a missing template.
void generatePage(const PageInput& input, const PageKind& kind);

}  // namespace webtally
