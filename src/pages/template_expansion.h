#pragma once

#include <string>

#include "bbsdata/record_stream.h"
#include "pages/page_input.h"
#include "pages/page_kind.h"

namespace webtally {

// The first line of every page, without its line end.
std::string pageHeaderLine();

// Builds the page `prefix` + ".htm" in the output directory from the page
// template `prefix` + ".hta": the page-wide tags of every line are filled,
// and each line holding "<!--liststats-->" gets, in place of that tag, the
// row template `prefix` + ".htt" filled once for every listed record of
// `records`. The page replaces the old one only once it is complete.
void expandTemplate(const PageInput& input, const PageKind& kind, const std::string& prefix, RecordStream& records);

}  // namespace webtally
