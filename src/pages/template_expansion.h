#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "bbsdata/record_stream.h"
#include "pages/listed_records.h"
#include "pages/page_input.h"
#include "pages/page_kind.h"

namespace webtally {

// The tag of the page template whose line gets the rows.
inline constexpr std::string_view kListTag = "<!--liststats-->";

// The page-wide tags, filled in every line of the page template (and not
// in the row template).
std::vector<std::string_view> pageTagNames();

// The first line of every page, without its line end.
std::string pageHeaderLine();

// The name of the page of prefix `prefix`, in the output directory.
std::string pageFileName(const PageInput& input, const std::string& prefix);

// Builds the page `prefix` + ".htm" in the output directory from the page
// template `prefix` + ".hta": the page-wide tags of every line are filled,
// and each line holding "<!--liststats-->" gets, in place of that tag, the
// row template `prefix` + ".htt" filled once for every listed record of
// `records`. The page replaces the old one only once it is complete.
// Records are listed in file order from the kind's first; from a linked
// file they are listed in the order of their links instead (see
// forEachListed).
void expandTemplate(const PageInput& input, const PageKind& kind, const std::string& prefix, RecordStream& records,
                    Listing listing = Listing::inOrder);

}  // namespace webtally
