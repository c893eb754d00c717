#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "bbsdata/bbs_layouts.h"
#include "bbsdata/settings_record.h"
#include "datetime/date_text.h"

namespace webtally {

class RecordStream;
struct PageInput;

// What a row's tag values are made from: one listed record and what the
// values depend on besides it.
struct RowInput {
  RecordBytes record;
  // The record's index in its file.
  std::int64_t index;
  const BbsLayouts& layouts;
  int zoneOffsetHours;
  const DateTextParts& today;
};

// What a tag's value function made of the tag.
enum class Filled : std::uint8_t {
  // No value: the tag stays in the line as it stands (a node's unknown
  // age, say), and nothing was appended.
  absent,
  // A value without a "|".
  plain,
  // A value holding a "|", which may form a colour code in its line.
  withPipe,
};

// The same for a text value that may hold a "|".
inline Filled filledText(bool pipe) { return pipe ? Filled::withPipe : Filled::plain; }

// Appends the value of one tag for a row to `out`.
using TagValue = Filled (*)(const RowInput& row, std::string& out);

// A tag of the row template and how its value is made.
struct TagDef {
  std::string_view tag;
  TagValue value;
};

// What a feed entry's members are written with: texts of the BBS's files
// without their colours, names in proper case, numbers, moments with the
// board's offset (0: null).
class FeedEntry {
 public:
  virtual ~FeedEntry() = default;
  virtual void text(std::string_view key, std::string_view stored) = 0;
  virtual void name(std::string_view key, std::string_view stored) = 0;
  virtual void number(std::string_view key, std::int64_t value) = 0;
  virtual void boolean(std::string_view key, bool value) = 0;
  virtual void moment(std::string_view key, std::int32_t t) = 0;
  virtual void null(std::string_view key) = 0;
  // A history day, a stored moment of the day or a text.
  virtual void day(std::string_view key, RecordBytes record, const BbsLayouts& layouts) = 0;
};

// Writes the member `key` of a record's feed entry.
using FeedValue = void (*)(FeedEntry& feed, std::string_view key, std::int64_t index, RecordBytes record,
                           const BbsLayouts& layouts);

// A field a page kind publishes: its row tag and feed member (either may
// be missing) and how each shows it. A personal field (a real name, a
// birth date, an age, a sex) is shown only where a row template asks for
// it, and never in the feed.
struct PublishedField {
  // Empty: no row tag.
  std::string_view tag = {};
  TagValue value = nullptr;
  // Empty: no feed member.
  std::string_view feedKey = {};
  FeedValue feed = nullptr;
  bool personal = false;
};

// Which system-record directory holds a page's data file.
enum class DataDirectory { data, nodes };

// A file some versions keep a page's records in instead of the data file:
// records linked from record 0 on, each naming the next.
struct LinkedFile {
  // Empty: the kind has no such file.
  std::string_view fileName = {};
  // The console text after "from " and the directory while it is read.
  std::string_view readingText = {};
  // Puts the linked file's layout in place of the data file's; false where
  // the board's version has no such file.
  bool (*adopt)(BbsLayouts& layouts) = nullptr;
  // The index of the record after `record`; negative at the end.
  std::int64_t (*next)(const BbsLayouts& layouts, RecordBytes record) = nullptr;
};

// A page-wide tag whose value is the largest of a number over the listed
// records, 0 when none is listed (the busiest listed day, to scale a chart).
struct ListedMaximum {
  // Empty: the kind has none.
  std::string_view tag = {};
  std::int64_t (*value)(const BbsLayouts& layouts, RecordBytes record) = nullptr;
};

// Which of a file's records a page lists, and in what order. A page that
// reads a linked file lists its records in the order of their links instead.
struct Listing {
  enum class Window : std::uint8_t {
    // Every record from index `from` on, in file order.
    fileOrder,
    // The last N records of the file, N the setting `length`, in file order.
    lastOnes,
    // The N records of the largest `value`, N the setting `length`, largest
    // first; of two with the same value the earlier in the file first.
    firstByValue,
  };
  Window window = Window::fileOrder;
  std::int64_t from = 0;
  SettingsField length = {};
  std::int64_t (*value)(const BbsLayouts& layouts, RecordBytes record) = nullptr;
};

// Fills the lists of one page whose template names them (NamedLists).
class NamedListFiller {
 public:
  virtual ~NamedListFiller() = default;
  // Puts in place of each list tag of `line` its rows, and fills the
  // lists' own page-wide tags; a tag that names no list stays as it is.
  virtual void fill(std::string& line) = 0;
};

// Lists that a page template names in tags of their own, any number of
// them, each tag naming its list (the top lists), instead of one list at
// "<!--liststats-->".
struct NamedLists {
  // How each such tag begins; empty: the kind has none.
  std::string_view opening = {};
  // The page-wide tags the lists fill besides those of every page.
  std::span<const std::string_view> pageTags = {};
  // What is wrong with `tag`, which begins with `opening`: empty where it
  // names a list.
  std::string (*problemOf)(std::string_view tag) = nullptr;
  // Reads `records` once for every list the lines of the page template
  // name; `rowTemplate` is empty where it is missing (the lists list
  // nobody).
  std::unique_ptr<NamedListFiller> (*make)(const PageInput& input, const std::vector<std::string>& pageLines,
                                           const std::string& rowTemplate, RecordStream& records) = nullptr;
};

// Everything that makes one page kind what it is. generatePage, template
// expansion, the row filler, the feed, the command words and the setup
// tool walk these descriptors; nothing else knows a page kind's rules.
struct PageKind {
  // The command word that builds the page ("users"); empty for a page that
  // only "all" builds.
  std::string_view word;
  // The setting that holds the prefix of the page's templates and page
  // (its default and option are the setting's own).
  SettingsField prefixField = {};
  // A prefix the settings have no room for ("INDEX"): used in place of the
  // setting's, as it stands.
  std::string_view fixedPrefix = {};
  // Whether the page is built only where its page template is there (and
  // lists nothing without its row template): a missing one is no problem.
  bool optionalTemplates = false;
  // "check"'s name of the page where it is not the word ("front page"), and
  // of its page template where not "a WORD page template".
  std::string_view title = {};
  std::string_view templateNoun = {};
  // Another kind whose records, listing and row tags the page takes
  // (the front page's rows are the last callers'); nullptr: its own.
  const PageKind* recordsOf = nullptr;

  // The data file, in a directory named by the system record.
  std::string_view fileName = {};
  DataDirectory directory = DataDirectory::data;
  std::size_t (*recordSize)(const BbsLayouts& layouts) = nullptr;
  // Fits the layouts to the data file found, of `fileSize` bytes, where its
  // size tells between record layouts; nullptr where there is no choice.
  void (*fitToFile)(BbsLayouts& layouts, std::uint64_t fileSize) = nullptr;
  // Where the records may be instead when the data file is missing.
  LinkedFile linked = {};

  // Which records are looked at, and in what order.
  Listing listing = {};
  // Whether a record looked at is listed.
  bool (*listed)(const BbsLayouts& layouts, RecordBytes record) = nullptr;
  // Where the board empties the data file now and then (LASTON.DAT every
  // night on the versions whose layouts say so): the records are kept in a
  // file of webtally's own and merged with the data file's on every build.
  bool keptAcrossEmptying = false;

  // Console texts: the progress line, and after "can't find " and the data
  // file's directory the text for a missing data file. A kind without a
  // skip text (or `emptyText`) cannot do without its file: `missingFatal`
  // ends the run.
  std::string_view progressText = {};
  std::string_view skipText = {};
  std::string_view missingFatal = {};

  // The fields the kind publishes; those with a row tag in the order a
  // line is filled by replacing.
  std::span<const PublishedField> fields = {};
  // The feed members of an entry, in their order, each the `feedKey` of a
  // field.
  std::span<const std::string_view> feedOrder = {};
  // Filled in the page template with the page-wide tags.
  ListedMaximum listedMaximum = {};
  // For a file a board may well lack (a new board has no calls yet, a
  // single-node board no node file): the console text in place of "done."
  // when the page was built without a record because its file is missing
  // or empty. Such a page is always built, with an empty list, so that the
  // links between the pages lead somewhere. Empty: a missing file is a
  // problem (`skipText`, `missingFatal`).
  std::string_view emptyText = {};
  // Where the page template names its lists itself.
  NamedLists namedLists = {};
};

// The page kinds of a command word each, in the order "all" builds them.
std::span<const PageKind* const> pageKinds();

// Every page "all" builds, in its order: the page kinds, then the front page.
std::span<const PageKind* const> allPages();

// The kind whose records, listing and row tags a page of `kind` has.
inline const PageKind& recordKindOf(const PageKind& kind) { return kind.recordsOf != nullptr ? *kind.recordsOf : kind; }

// The descriptors of each kind, one file each.
extern const PageKind kUsersPage;
extern const PageKind kBbsListPage;
extern const PageKind kLastCallersPage;
extern const PageKind kNodesPage;
extern const PageKind kHistoryPage;
extern const PageKind kFrontPage;
extern const PageKind kTopPage;

// The row tags of `kind`'s fields, in their order.
std::vector<TagDef> rowTags(const PageKind& kind);

// The fields of `kind`'s feed entries in the order of `feedOrder`, personal
// fields left out: what the feed publishes of a record.
std::vector<const PublishedField*> feedFields(const PageKind& kind);

// Every record is listed.
bool listedAlways(const BbsLayouts& layouts, RecordBytes record);

}  // namespace webtally
