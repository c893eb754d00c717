/*
 * Describes the BBS history page as constant data plus a few small functions, with no
 * page-building loop of its own. Each entry of the field table ties a template tag to a function
 * that writes the value into the page, and a feed key to a function that hands the same value to
 * the feed. The page description at the end gathers that table, the feed order, the data file, the
 * record size and the listing window, which are what a page builder needs to go from records to
 * rows. Nothing here changes at run time: the layouts and the record come in as arguments on each
 * call.
 */
#include <array>
#include <cstdint>

#include "datetime/date_text.h"
#include "pages/tag_values.h"

namespace webtally {
namespace {

using F = HistoryField;
// A pointer to member, so the field helpers can take it as a template argument and still read the
// history layout from whichever BbsLayouts a run passes in.
constexpr auto kLayout = &BbsLayouts::history;

// The count must match the entries: one too many fails to compile, but one too few leaves an empty
// entry at the end. The number fields name the same F member for value and feed, which keeps page
// and feed in agreement.
constexpr std::array<PublishedField, 11> kFields = {{
    {.tag = "<!--bbsdate-->",
     .value = [](const RowInput& row, std::string& out) -> Filled {
       // Stored as a text, or as a moment of the day (a day, not a moment:
       // shown with no time-zone shift).
       if (row.layouts.history[F::historyDate].kind == ValueKind::text)
         return htmlField<kLayout, F::historyDate>(row, out);
       // Reached only when the layout does not store the date as text. With a shift of five hours
       // back instead of 0, a stamp of midnight on 07-04 would print as 07-03.
       appendStamp(out, HistoryView(row.record, row.layouts.history).number(F::historyDate), StampStyle::date, 0);
       return Filled::plain;
     },
     .feedKey = "date",
     .feed = [](FeedEntry& feed, std::string_view key, std::int64_t, RecordBytes record,
                const BbsLayouts& layouts) { feed.day(key, record, layouts); }},
    {.tag = "<!--callers-->",
     .value = numberField<kLayout, F::callers>,
     .feedKey = "callers",
     .feed = feedNumber<kLayout, F::callers>},
    {.tag = "<!--newusers-->",
     .value = numberField<kLayout, F::newUsers>,
     .feedKey = "newUsers",
     .feed = feedNumber<kLayout, F::newUsers>},
    {.tag = "<!--msgposts-->",
     .value = numberField<kLayout, F::messagePosts>,
     .feedKey = "posts",
     .feed = feedNumber<kLayout, F::messagePosts>},
    {.tag = "<!--email-->",
     .value = numberField<kLayout, F::emailSent>,
     .feedKey = "email",
     .feed = feedNumber<kLayout, F::emailSent>},
    {.tag = "<!--feedback-->",
     .value = numberField<kLayout, F::feedbackSent>,
     .feedKey = "feedback",
     .feed = feedNumber<kLayout, F::feedbackSent>},
    {.tag = "<!--errors-->",
     .value = numberField<kLayout, F::errors>,
     .feedKey = "errors",
     .feed = feedNumber<kLayout, F::errors>},
    {.tag = "<!--uploads-->",
     .value = numberField<kLayout, F::uploads>,
     .feedKey = "uploads",
     .feed = feedNumber<kLayout, F::uploads>},
    {.tag = "<!--downloads-->",
     .value = numberField<kLayout, F::downloads>,
     .feedKey = "downloads",
     .feed = feedNumber<kLayout, F::downloads>},
    {.tag = "<!--uploadsk-->",
     .value = numberField<kLayout, F::uploadKbytes>,
     .feedKey = "uploadKbytes",
     .feed = feedNumber<kLayout, F::uploadKbytes>},
    {.tag = "<!--downloadsk-->",
     .value = numberField<kLayout, F::downloadKbytes>,
     .feedKey = "downloadKbytes",
     .feed = feedNumber<kLayout, F::downloadKbytes>},
}};

// Holds each feedKey of kFields once, spelled the same, so a key added or renamed there has to
// change here too.
constexpr std::array<std::string_view, 11> kFeedOrder = {"date",      "callers",      "newUsers",      "posts",
                                                         "email",     "feedback",     "errors",        "uploads",
                                                         "downloads", "uploadKbytes", "downloadKbytes"};

}  // namespace

// The history: the last N days of the settings. It is the one page whose
// data file cannot be missing.
const PageKind kHistoryPage{
    .word = "history",
    .prefixField = SettingsField::historyPrefix,
    .fileName = "HISTORY.DAT",
    .directory = DataDirectory::data,
    .recordSize = [](const BbsLayouts& layouts) { return layouts.history.size; },
    .listing = {.window = Listing::Window::lastOnes, .length = SettingsField::historyDays},
    .listed = listedAlways,
    .progressText = "`%generating bbs history... ",
    .missingFatal = "can't find history.dat!",
    .fields = kFields,
    .feedOrder = kFeedOrder,
    .listedMaximum = {.tag = "<!--maxcallers-->",
                      .value = [](const BbsLayouts& layouts, RecordBytes record) -> std::int64_t {
                        return HistoryView(record, layouts.history).number(F::callers);
                      }},
};

}  // namespace webtally
