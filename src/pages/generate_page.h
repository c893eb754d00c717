#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/console_text.h"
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

// A problem with its hint line, as the run reports it.
struct DataProblem {
  ConsoleText message;
  ConsoleText hint;
};

// Why the data file of `kind` cannot be read where it was not found (see
// findPageData) though the board is no new one: its directory is there but
// closed to this user, or a directory stands in the file's place. Nothing
// when the file is simply missing, or was found. The message ends without
// punctuation: the run adds ", skipping..." or makes it fatal.
std::optional<DataProblem> unreadableData(const PageInput& input, const PageKind& kind, const PageData& data);

// Fits data.layouts to the found file's size, where the kind tells record
// layouts apart by size (BBSLIST.DAT's wide records).
void fitPageData(const PageKind& kind, PageData& data, std::uint64_t fileSize);

// What forEachPageRecord hands on: a record's index in its file, its
// bytes, and the layouts it is read with.
using PageRecordVisit = std::function<void(std::int64_t index, RecordBytes record, const BbsLayouts& layouts)>;

// Calls `visit` for every record the page of `kind` lists, in its order,
// read from the file that page reads. False, with nothing visited, where
// the board has no such file.
//
// `whole`, where given, is first offered the records of a file listed in
// order, from the first the kind lists (first, the stream and the
// layouts): where it takes them (returns true), nothing is visited.
using PageRecordsWhole =
    std::function<bool(const RecordStream& records, std::int64_t first, const BbsLayouts& layouts)>;
bool forEachPageRecord(const PageInput& input, const PageKind& kind, const PageRecordVisit& visit,
                       const PageRecordsWhole& whole = {});

// The checks made before the run writes the file `name` (a page or a
// feed file), the same for a run and for "webtally check": it must not be
// one of the files the run reads, and the file system must be able to
// begin and then rename its new file (its directory there, no directory in
// its place, a file can be made beside it, the old one may be replaced).
// Throws what the run would end with; writes nothing (a temporary file is
// made and removed).
void checkBeforeWritingFile(const PageInput& input, const std::string& name);

// checkBeforeWritingFile for the page of `kind`, which must also not be
// the file of another page of the run (prefixes that name one file).
void checkBeforeWriting(const PageInput& input, const PageKind& kind);

// The same for the front page, INDEX.htm.
void checkBeforeWritingIndexPage(const PageInput& input);

// Builds one page: reports progress, checks that the data file and both
// templates exist, and expands the template. A missing data file is
// reported and skipped, except where the kind cannot do without it (then
// the run ends with a fatal error), as it does for a missing template.
void generatePage(const PageInput& input, const PageKind& kind);

// The prefix of the index page's templates and page: fixed, as the
// settings file has no room for another.
inline constexpr std::string_view kIndexPrefix = "INDEX";

// How many of the nodes the node page lists have a caller on them; 0 where
// the board has no node file.
std::size_t countNodesInUse(const PageInput& input);

// The newest moment the pages show of the board's activity: the latest
// logon or logoff of the listed last callers, or logon of a caller on a
// listed node. Nothing where none is stored. Made from the data alone, so
// it changes only when the board does.
std::optional<std::int32_t> newestMoment(const PageInput& input);

// Builds INDEX.htm from INDEX.hta where the template directory holds one
// (otherwise does nothing): the page-wide tags of every line are filled,
// and where INDEX.htt is there too a list tag lists the last callers with
// it, as the last callers' page does. Without INDEX.htt the list tag lists
// nothing.
void generateIndexPage(const PageInput& input);

}  // namespace webtally
