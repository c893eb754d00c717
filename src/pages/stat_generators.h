#pragma once

#include <cstdint>
#include <string>

#include "bbsdata/bbs_layouts.h"
#include "pages/listed_records.h"
#include "pages/page_input.h"
#include "pages/page_kind.h"

namespace webtally {

// The file a page's records are read from, and how.
struct PageData {
  // The directory of the kind's data file, as the system record names it.
  std::string directory;
  // The kind's data file, or where it is missing the kind's linked file
  // (where the board's version has one); empty when neither is there.
  std::string fileName;
  Listing listing = Listing::inOrder;
  // The layouts the file is read with: the run's, with the linked file's
  // records in place of the data file's where it is the linked file.
  BbsLayouts layouts;
};

// Which file a page of `kind` reads, as generatePage chooses it.
PageData findPageData(const PageInput& input, const PageKind& kind);

// Fits data.layouts to the found file's size, where the kind tells record
// layouts apart by size (BBSLIST.DAT's wide records).
void fitPageData(const PageKind& kind, PageData& data, std::uint64_t fileSize);

// The checks made before a page of `kind` is written, the same for a run
// and for "webtally check": the page must not be one of the files the run
// reads, and the file system must be able to begin and then rename its
// new file (its directory there, no directory in its place, a file can be
// made beside it, the old one may be replaced). Throws what the run would
// end with; writes nothing (a temporary file is made and removed).
void checkBeforeWriting(const PageInput& input, const PageKind& kind);

// Builds one page: reports progress, checks that the data file and both
// templates exist, and expands the template. A missing data file is
// reported and skipped, except where the kind cannot do without it (then
// the run ends with a fatal error), as it does for a missing template.
void generatePage(const PageInput& input, const PageKind& kind);

}  // namespace webtally
