#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/problem.h"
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
  ListingSource source = ListingSource::dataFile;
  // The layouts the file is read with: the run's, with the linked file's
  // records in place of the data file's where it is the linked file.
  BbsLayouts layouts;
};

// What becomes of the calls kept across the board's emptying of a data file.
enum class KeptStep {
  // The page lists no such records.
  none,
  // Read and merged with the data file's in memory: a look that changes
  // nothing on disk (check, and a page listing another page's records).
  merge,
  // Read, merged, and the merged calls saved back (a damaged file set
  // aside first): the build of the page whose records they are.
  mergeAndSave,
};

// What planning a page found, and what the build does about it.
enum class PlanVerdict {
  // Everything is there: the page is built.
  build,
  // The data file is missing, which a board may well be (a new board has no
  // calls yet): the page is built with an empty list.
  emptyList,
  // The data file is missing: the page is not built, and the run goes on.
  skip,
  // Something the page cannot do without is missing: the run ends.
  fatal,
  // An optional page whose page template is not there: nothing is built and
  // nothing said.
  absent,
};

// One page as a run would build it, decided before anything is read or
// written: the files it reads, where it writes, and what is missing.
struct PagePlan {
  const PageKind* kind = nullptr;
  // The kind whose records and row tags the page has (recordKindOf).
  const PageKind* records = nullptr;
  std::string prefix = {};
  std::string pageTemplate = {};
  // Empty where an optional row template is missing: the list lists nothing.
  std::string rowTemplate = {};
  std::string pageName = {};
  PageData data = {};
  KeptStep kept = KeptStep::none;
  // Whether the page reads its records at all (not where its row template
  // is missing).
  bool readsRecords = true;
  PlanVerdict verdict = PlanVerdict::build;
  // For skip and fatal: what is missing, and where it was looked for.
  Problem problem = {};
  // Every file the page's build may read, by the name it is read under: the
  // settings, the system record, the kept callers, the data file (and the
  // linked file in its place), the node file (a page-wide tag counts the
  // nodes in use) and the templates. A page is out of date when one changes.
  std::vector<std::string> inputs = {};
};

// The name of the page of prefix `prefix`, in the output directory.
std::string pageFileName(const PageInput& input, const std::string& prefix);

// The prefix of the templates and page of `kind`.
std::string pagePrefix(const PageInput& input, const PageKind& kind);

// Which file a page of `kind` reads, looked for as a run looks for it.
PageData findPageData(const PageInput& input, const PageKind& kind);

// Why the data file of `kind` cannot be read where it was not found (see
// findPageData) though the board is no new one: its directory is there but
// closed to this user, or a directory stands in the file's place. Nothing
// when the file is simply missing, or was found. The text ends without
// punctuation: the plan adds ", skipping..." or makes it fatal.
std::optional<Problem> unreadableData(const PageInput& input, const PageKind& kind, const PageData& data);

// Where the page of `kind` would be written to the file of another page of
// the run (prefixes that differ only in letter case name one file too),
// the failure that keeps it from replacing that one in silence.
[[nodiscard]] std::optional<Failure> sharedPageFile(const PageInput& input, const PageKind& kind);

// The plan of a page of `kind`: looks at which files are there, reads and
// writes none, shows nothing.
PagePlan planPage(const PageInput& input, const PageKind& kind);

// What a page of `kind` does with the kept calls.
KeptStep keptStepOf(const PageInput& input, const PageKind& kind);

// The data file of `kind` and the linked file read in its place.
std::vector<std::string> dataInputs(const PageInput& input, const PageKind& kind);

// The files of its own a page of `kind` may read (its data files and
// templates), for the check that a page replaces none of the run's inputs.
std::vector<std::string> ownInputs(const PageInput& input, const PageKind& kind);

// Every file a run may read: the settings, the kept callers, the system
// record, and each page's own inputs.
std::vector<std::string> runInputs(const PageInput& input);

}  // namespace webtally
