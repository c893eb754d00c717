#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "bbsdata/record_stream.h"
#include "pages/listed_records.h"
#include "pages/page_input.h"
#include "pages/page_kind.h"
#include "pages/page_plan.h"

namespace webtally {

// The tag of the page template whose line gets the rows.
inline constexpr std::string_view kListTag = "<!--liststats-->";

// The page-wide tags, filled in every line of the page template (and not
// in the row template).
std::vector<std::string_view> pageTagNames();

// The first line of every page, without its line end.
std::string pageHeaderLine();

// The files a page is made of and made into.
struct PageFiles {
  std::string pageTemplate;
  // Read when the first record is listed; a list of no records needs none.
  std::string rowTemplate;
  std::string pageName;
};

// Builds the page `files.pageName` from the page template: the page-wide
// tags of every line are filled, and each line holding "<!--liststats-->"
// gets, in place of that tag, the row template filled once for every listed
// record of `records`, as rows of `kind`. The page replaces the old one only
// once it is complete (OutputWriter). Records are listed by the kind's
// Listing; from a linked file in the order of their links instead (see
// forEachListed).
void expandTemplate(const PageInput& input, const PageKind& kind, const PageFiles& files, RecordStream& records,
                    ListingSource source);

// The same for the templates `prefix` + ".hta" and ".htt" and the page
// `prefix` + ".htm" in the output directory, from a data file.
void expandTemplate(const PageInput& input, const PageKind& kind, const std::string& prefix, RecordStream& records);

}  // namespace webtally
