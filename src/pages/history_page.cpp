#include <array>
#include <cstdint>

#include "datetime/date_text.h"
#include "pages/tag_values.h"

namespace webtally {
namespace {

using F = HistoryField;
constexpr auto kLayout = &BbsLayouts::history;

constexpr std::array<TagDef, 11> kTags = {{
    {"<!--bbsdate-->",
     [](const RowInput& row, std::string& out) -> Filled {
       // Stored as a text, or as a moment of the day (a day, not a moment:
       // shown with no time-zone shift).
       if (row.layouts.history[F::historyDate].kind == ValueKind::text)
         return htmlField<kLayout, F::historyDate>(row, out);
       appendStamp(out, HistoryView(row.record, row.layouts.history).number(F::historyDate), StampStyle::date, 0);
       return Filled::plain;
     }},
    {"<!--callers-->", numberField<kLayout, F::callers>},
    {"<!--newusers-->", numberField<kLayout, F::newUsers>},
    {"<!--msgposts-->", numberField<kLayout, F::messagePosts>},
    {"<!--email-->", numberField<kLayout, F::emailSent>},
    {"<!--feedback-->", numberField<kLayout, F::feedbackSent>},
    {"<!--errors-->", numberField<kLayout, F::errors>},
    {"<!--uploads-->", numberField<kLayout, F::uploads>},
    {"<!--downloads-->", numberField<kLayout, F::downloads>},
    {"<!--uploadsk-->", numberField<kLayout, F::uploadKbytes>},
    {"<!--downloadsk-->", numberField<kLayout, F::downloadKbytes>},
}};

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
    .tags = kTags,
    .listedMaximum = {.tag = "<!--maxcallers-->",
                      .value = [](const BbsLayouts& layouts, RecordBytes record) -> std::int64_t {
                        return HistoryView(record, layouts.history).number(F::callers);
                      }},
};

}  // namespace webtally
