/*
 * Turns list tags in a page template, such as toplist:calls:month:5, into rows of ranked users.
 * The same parser serves the template check, which wants the reason a tag is bad, and the filler,
 * which leaves a bad tag standing. The filler works in two passes: its constructor reads the
 * page's lines to collect the lists wanted and ranks them once, then fill replaces the tags line
 * by line from those rankings. Each ranked user is written into a small record, which the row
 * template's fields read back.
 */
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/dos_line_reader.h"
#include "base/text_utils.h"
#include "bbsdata/record_stream.h"
#include "bbsdata/top_lists.h"
#include "pages/row_filler.h"
#include "pages/tag_replace.h"
#include "pages/tag_values.h"
#include "pages/top_rankings.h"

namespace webtally {
namespace {

constexpr std::string_view kOpening = "<!--toplist:";
constexpr std::string_view kClosing = "-->";
// The page-wide tag of the date the month's lists count from.
constexpr std::string_view kSinceTag = "<!--monthsince-->";
// A static array, because kTopPage's pageTags refers to it.
constexpr std::array<std::string_view, 1> kOwnPageTags = {kSinceTag};

constexpr std::size_t kDefaultLength = 10;
// The refusal text in readListTag spells out 100, and its three-digit limit rests on this value
// too, so change all three together.
constexpr std::size_t kLongest = 100;

// What one row of a list shows, laid out as a record of its own so that
// the row template is filled as every page's rows are. Nothing else of the
// user is in it, whatever the template asks for.
enum class TopRowField { rank, userName, location, value, unit, listName, listTitle, count };

// Each text takes one byte more than its capacity, so userName at 4 with 36 characters ends where
// location starts, at 4 + 1 + 36 = 41. The last one, listTitle, ends at 127 + 1 + 32 = 160, the
// record's size. Widening a field means moving all those after it and raising the size.
constexpr RecordLayout<TopRowField> kTopRow = makeLayout<TopRowField>(  //
    "top list row", 160,
    {
        {TopRowField::rank, {"rank", ValueKind::s32, 0}},
        {TopRowField::userName, {"userName", ValueKind::text, 4, 36}},
        {TopRowField::location, {"location", ValueKind::text, 41, 30}},
        {TopRowField::value, {"value", ValueKind::text, 72, 20}},
        {TopRowField::unit, {"unit", ValueKind::text, 93, 20}},
        {TopRowField::listName, {"listName", ValueKind::text, 114, 12}},
        {TopRowField::listTitle, {"listTitle", ValueKind::text, 127, 32}},
    });

RecordView<TopRowField> topRow(const RowInput& row) { return RecordView(row.record, kTopRow); }

// The field is a template argument so that each instance has the plain signature kFields needs,
// with nothing to capture.
template <TopRowField field>
Filled topText(const RowInput& row, std::string& out) {
  return filledText(appendHtml(out, topRow(row).text(field)));
}

// Nothing here is personal: a row holds nothing else of the user.
constexpr std::array<PublishedField, 7> kFields = {{
    {.tag = "<!--rank-->",
     .value = [](const RowInput& row, std::string& out) -> Filled {
       appendInt(out, topRow(row).number(TopRowField::rank));
       return Filled::plain;
     }},
    {.tag = "<!--username-->",
     .value = [](const RowInput& row, std::string& out) -> Filled {
       // Names go through appendName and not topText because they are recased as well: a stored
       // ANN is shown as Ann.
       return appendName(out, topRow(row).text(TopRowField::userName));
     }},
    {.tag = "<!--location-->", .value = topText<TopRowField::location>},
    {.tag = "<!--value-->", .value = topText<TopRowField::value>},
    {.tag = "<!--unit-->", .value = topText<TopRowField::unit>},
    {.tag = "<!--listname-->", .value = topText<TopRowField::listName>},
    {.tag = "<!--listtitle-->", .value = topText<TopRowField::listTitle>},
}};

// A list tag read: which list, which period, how long.
struct ListTag {
  // Null only until readListTag has looked the name up; a tag it returns has a list.
  const TopListDef* list = nullptr;
  TopPeriod period = TopPeriod::allTime;
  std::size_t length = kDefaultLength;
};

// Gives at least one part, even for empty text, so readListTag may use parts[0] unasked. Empty
// parts are kept: "calls::5" gives "calls", "" and "5". The parts are views into the text and must
// not outlive it.
std::vector<std::string_view> splitAtColons(std::string_view text) {
  std::vector<std::string_view> parts;
  for (std::size_t colon = text.find(':'); colon != std::string_view::npos; colon = text.find(':')) {
    parts.push_back(text.substr(0, colon));
    text.remove_prefix(colon + 1);
  }
  parts.push_back(text);
  return parts;
}

// `tag` is the whole tag, "<!--toplist:" to "-->". Gives the list tag, or
// in `problem` what is wrong with it.
std::optional<ListTag> readListTag(std::string_view tag, std::string* problem) {
  const auto fail = [&](std::string why) -> std::optional<ListTag> {
    if (problem != nullptr) *problem = std::move(why);
    return std::nullopt;
  };
  // Keeps the subtraction below from wrapping around, as the sizes are unsigned.
  if (tag.size() < kOpening.size() + kClosing.size()) return fail(" is no list tag");
  const std::vector<std::string_view> parts =
      splitAtColons(tag.substr(kOpening.size(), tag.size() - kOpening.size() - kClosing.size()));
  ListTag read;
  read.list = topListNamed(parts[0]);
  if (read.list == nullptr) {
    return fail(" names no top list (did you mean " + std::string(nearestTopListName(parts[0])) +
                "?): it would stay in the page");
  }
  if (parts.size() > 3) return fail(" has more than a list, a period and a length: it would stay in the page");
  if (parts.size() > 1) {
    // The period is matched in any case. An empty one is refused, so a length can only follow a
    // period that is written out: "calls:all:5", not "calls::5".
    const std::string period = upperCase(std::string(parts[1]));
    if (period == "MONTH") {
      read.period = TopPeriod::month;
    } else if (period != "ALL") {
      return fail(" names no period (all or month): it would stay in the page");
    }
  }
  if (parts.size() > 2) {
    const std::string_view digits = parts[2];
    // At most three digits reach textToInt, so the number cannot overflow. Anything else becomes 0
    // and is refused by the same range check that turns away "0" and "101".
    const bool number =
        !digits.empty() && digits.size() <= 3 && digits.find_first_not_of("0123456789") == std::string_view::npos;
    const std::int32_t length = number ? textToInt(std::string(digits)) : 0;
    if (length < 1 || static_cast<std::size_t>(length) > kLongest) {
      return fail(" has no length of 1 to 100: it would stay in the page");
    }
    read.length = static_cast<std::size_t>(length);
  }
  return read;
}

// Calls visit(at, end, tag) for every list tag of `line`, where `tag` is
// the text from `at` to `end`; visit gives where the search goes on.
template <typename Visit>
void forEachListTag(const std::string& line, Visit&& visit) {
  // visit must return a position past `at`, or the same tag is found for ever. An opening without
  // a closing ends the search and leaves the rest of the line alone.
  for (std::size_t at = line.find(kOpening); at != std::string::npos; at = line.find(kOpening, at)) {
    const std::size_t close = line.find(kClosing, at + kOpening.size());
    if (close == std::string::npos) return;
    const std::size_t end = close + kClosing.size();
    at = visit(at, end, std::string_view(line).substr(at, end - at));
  }
}

class TopListFiller : public NamedListFiller {
 public:
  TopListFiller(const PageInput& input, const std::vector<std::string>& pageLines, const std::string& rowTemplate,
                RecordStream& records)
      : input_(input), rowTemplate_(rowTemplate) {
    // All wishes have to be in before rank() runs, since fill only reads the results. Tags that do
    // not parse ask for nothing here, just as fill skips them later.
    for (const std::string& line : pageLines) {
      if (line.find(kSinceTag) != std::string::npos) rankings_.wantSince();
      forEachListTag(line, [&](std::size_t, std::size_t end, std::string_view tag) {
        if (const std::optional<ListTag> read = readListTag(tag, nullptr)) {
          rankings_.want(*read->list, read->period, read->length);
        }
        return end;
      });
    }
    rankings_.rank(input, records);
  }

  void fill(std::string& line) override {
    // Done before any rows go in, so only the page's own text is searched for the date tag.
    if (line.find(kSinceTag) != std::string::npos) line = replaceAll(line, kSinceTag, rankings_.since());
    if (line.find(kOpening) == std::string::npos) return;
    std::string out;
    std::size_t copied = 0;
    // `line` stays unchanged during the search, so the positions hold. With a tag from 5 to 31,
    // characters 0 to 4 are copied, then the rows, and copying resumes at 31. A tag that does not
    // parse leaves `copied` where it was, so it goes out later with the text around it.
    forEachListTag(line, [&](std::size_t at, std::size_t end, std::string_view tag) {
      const std::optional<ListTag> read = readListTag(tag, nullptr);
      if (!read) return end;
      out.append(line, copied, at - copied);
      appendRows(*read, out);
      copied = end;
      return end;
    });
    out.append(line, copied);
    line = std::move(out);
  }

 private:
  void appendRows(const ListTag& tag, std::string& out) {
    // Without a row template the list shows nothing, but its tag is still taken out of the page.
    if (rowTemplate_.empty()) return;
    const std::vector<TopEntry> ranked = rankings_.ranked(*tag.list, tag.period);
    std::vector<std::uint8_t> bytes(kTopRow.size);
    // The ranking is asked for by list and period alone, so two tags of different lengths can
    // share it; each cuts it to its own length here.
    for (std::size_t i = 0; i < ranked.size() && i < tag.length; ++i) {
      const TopEntry& entry = ranked[i];
      // The buffer serves every row, so it is cleared lest a longer name from the row before leave
      // its tail behind.
      std::fill(bytes.begin(), bytes.end(), std::uint8_t{0});
      RecordWriter<TopRowField>(bytes, kTopRow)
          .number(TopRowField::rank, static_cast<std::int32_t>(i + 1))
          .text(TopRowField::userName, entry.userName)
          .text(TopRowField::location, entry.location)
          .text(TopRowField::value, topValueText(entry.value, tag.list->below.has_value()))
          .text(TopRowField::unit, tag.list->unit)
          .text(TopRowField::listName, tag.list->name)
          .text(TopRowField::listTitle, tag.list->title);
      rowFiller().fill(bytes, entry.index, out);
    }
  }

  // Opens the row template when the first row is due and keeps it for all later lists; a page
  // whose lists are all empty never reads it.
  RowFiller& rowFiller() {
    if (!rowFiller_) {
      auto file = input_.fs.openRead(rowTemplate_);
      rowFiller_.emplace(kTopPage, DosLineReader::readAll(*file),
                         TagSettings{input_.zoneOffsetHours, input_.today, input_.layouts});
    }
    return *rowFiller_;
  }

  // Held by reference and used again when the first row is filled, so the input must outlive this
  // filler.
  const PageInput& input_;
  std::string rowTemplate_;
  TopRankings rankings_;
  std::optional<RowFiller> rowFiller_;
};

}  // namespace

// The top lists: the best users of USERS.DAT by their counters, all time
// and this month, as many lists as the page template names. Both templates
// are optional, and the settings have no room for another prefix.
const PageKind kTopPage{
    .word = "top",
    .fixedPrefix = "TOP",
    .optionalTemplates = true,
    .title = "top lists",
    .templateNoun = "the top lists' template",
    .fileName = "USERS.DAT",
    .directory = DataDirectory::data,
    .recordSize = [](const BbsLayouts& layouts) { return layouts.users.size; },
    .listing = {.from = 1},
    .listed = [](const BbsLayouts& layouts,
                 RecordBytes record) { return rankedUser(1, UserView(record, layouts.users)); },
    .progressText = "`%generating top lists... ",
    .fields = kFields,
    .namedLists =
        {
            .opening = kOpening,
            .pageTags = kOwnPageTags,
            .problemOf = [](std::string_view tag) -> std::string {
              // Stays empty when the tag parses, which is how a good tag is reported.
              std::string problem;
              readListTag(tag, &problem);
              return problem;
            },
            .make = [](const PageInput& input, const std::vector<std::string>& pageLines,
                       const std::string& rowTemplate, RecordStream& records) -> std::unique_ptr<NamedListFiller> {
              return std::make_unique<TopListFiller>(input, pageLines, rowTemplate, records);
            },
        },
};

}  // namespace webtally
