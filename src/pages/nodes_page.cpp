/*
 * Turns the records of the node file into the rows of the node list page and the members of its
 * feed. The descriptor at the end ties the parts together: `listed` drops invisible nodes, then
 * the functions in the field table make each tag's value or feed member from the one record they
 * are given. Both sides treat a node as unused when its `nodeUser` is 0, and must test that before
 * showing anything else in the record. No state is kept between records.
 */
#include <array>

#include "datetime/date_text.h"
#include "pages/tag_values.h"

namespace webtally {
namespace {

using F = NodeField;

// Serves the row tags only: feed functions are given no `RowInput`, so they build their own view
// from the record and the layouts.
NodeView node(const RowInput& row) { return NodeView(row.record, row.layouts.nodes); }

// An empty node still holds its previous user's data; it shows none of it.
bool empty(const RowInput& row) { return node(row).number(F::nodeUser) == 0; }

// The sex shown: 'X' (not known) for an empty node.
std::int32_t sexOf(const RowInput& row) { return empty(row) ? 'X' : node(row).number(F::sex); }

// A node without a caller has the feed's members, null: what the record
// still holds is an earlier caller's.
bool inUse(RecordBytes record, const BbsLayouts& layouts) {
  // The opposite of `empty`, on the same field; the two must change together, or page and feed
  // would disagree about a node.
  return NodeView(record, layouts.nodes).number(F::nodeUser) != 0;
}

// The field is a template argument, not a parameter, so that each instance has the plain function
// type `FeedValue` the table stores.
template <auto id>
void feedNodeText(FeedEntry& feed, std::string_view key, std::int64_t, RecordBytes record, const BbsLayouts& layouts) {
  if (!inUse(record, layouts)) return feed.null(key);
  feed.text(key, fieldText(NodeView(record, layouts.nodes), layouts.nodes, id));
}

// A feed member needs its key in `kFeedOrder` as well, since `feedFields` picks fields by that
// list. Raise the array's size only with a new entry: a spare slot would compile as a blank field.
constexpr std::array<PublishedField, 9> kFields = {{
    {.tag = "<!--nodenum-->",
     .value = [](const RowInput& row, std::string& out) -> Filled {
       // Counted from the place in the file, not in the list: with record 1 invisible, the rows
       // read 1, 3.
       appendInt(out, row.index + 1);
       return Filled::plain;
     },
     .feedKey = "node",
     .feed = [](FeedEntry& feed, std::string_view key, std::int64_t index, RecordBytes,
                const BbsLayouts&) { feed.number(key, index + 1); }},
    {.tag = "<!--username-->",
     .value = [](const RowInput& row, std::string& out) -> Filled {
       return appendName(out, empty(row) ? std::string_view("- Empty -") : node(row).text(F::userName));
     },
     .feedKey = "user",
     .feed =
         [](FeedEntry& feed, std::string_view key, std::int64_t, RecordBytes record, const BbsLayouts& layouts) {
           if (!inUse(record, layouts)) return feed.null(key);
           feed.name(key, fieldText(NodeView(record, layouts.nodes), layouts.nodes, F::userName));
         }},
    {.tag = "<!--location-->",
     .value = [](const RowInput& row, std::string& out) -> Filled {
       // `plain` with nothing appended makes the tag vanish from the line; `absent` would leave it
       // standing there.
       return empty(row) ? Filled::plain : filledText(appendHtml(out, node(row).text(F::location)));
     },
     .feedKey = "location",
     .feed = feedNodeText<F::location>},
    {.tag = "<!--userage-->",
     .value = [](const RowInput& row, std::string& out) -> Filled {
       const std::int32_t age = node(row).number(F::age);
       // Age 0 counts as not known. The test comes before the append because `absent` promises
       // that `out` is untouched.
       if (empty(row) || age == 0) return Filled::absent;
       appendInt(out, age);
       return Filled::plain;
     },
     .personal = true},
    {.tag = "<!--sex-->",
     .value = [](const RowInput& row, std::string& out) -> Filled {
       const std::int32_t sex = sexOf(row);
       if (sex == 'X') return Filled::absent;
       return appendHtmlChar(out, static_cast<std::uint8_t>(sex));
     },
     .personal = true},
    {.tag = "<!--sexlong-->",
     .value = [](const RowInput& row, std::string& out) -> Filled {
       const std::int32_t sex = sexOf(row);
       // Unlike the short form, 'X' here fills the tag with an empty text.
       out += sex == 'M' ? std::string_view("Male") : sex == 'X' ? std::string_view() : std::string_view("Female");
       return Filled::plain;
     },
     .personal = true},
    {.tag = "<!--logontime-->",
     .value = [](const RowInput& row, std::string& out) -> Filled {
       const std::int32_t logon = node(row).number(F::logonTime);
       if (empty(row) || logon <= 0) return Filled::absent;
       // Only the page adds the zone hours here; the feed member below passes on the stored time.
       appendStamp(out, logon, StampStyle::time, row.zoneOffsetHours);
       return Filled::plain;
     },
     .feedKey = "since",
     .feed =
         [](FeedEntry& feed, std::string_view key, std::int64_t, RecordBytes record, const BbsLayouts& layouts) {
           if (!inUse(record, layouts)) return feed.null(key);
           const std::int32_t logon = NodeView(record, layouts.nodes).number(F::logonTime);
           // A time of 0 or less becomes 0, which the feed writes as null, so a caller can be
           // present without a start time.
           feed.moment(key, logon > 0 ? logon : 0);
         }},
    {.tag = "<!--userdesc-->",
     .value = [](const RowInput& row, std::string& out) -> Filled {
       return empty(row) ? Filled::plain : filledText(appendHtml(out, node(row).text(F::description)));
     },
     .feedKey = "description",
     .feed = feedNodeText<F::description>},
    {.feedKey = "inUse",
     .feed = [](FeedEntry& feed, std::string_view key, std::int64_t, RecordBytes record,
                const BbsLayouts& layouts) { feed.boolean(key, inUse(record, layouts)); }},
}};

// A node as the feed shows it: who is on it and since when, but not the
// caller's age or sex.
constexpr std::array<std::string_view, 6> kFeedOrder = {"node", "inUse", "user", "location", "description", "since"};

}  // namespace

// The nodes: record n is node n + 1; invisible nodes are left out.
const PageKind kNodesPage{
    .word = "nodelist",
    .prefixField = SettingsField::nodeListPrefix,
    .fileName = "MULTNODE.DAT",
    .directory = DataDirectory::nodes,
    .recordSize = [](const BbsLayouts& layouts) { return layouts.nodes.size; },
    .listed = [](const BbsLayouts& layouts,
                 RecordBytes record) { return !NodeView(record, layouts.nodes).flag(F::invisible); },
    .progressText = "`%generating node listing... ",
    .skipText = "multnode.dat, skipping...",
    .fields = kFields,
    .feedOrder = kFeedOrder,
    .emptyText = "`0no nodes yet.",
};

}  // namespace webtally
