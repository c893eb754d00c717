/*
 * Describes the page of last callers as data: a table of fields, each with a function for the feed
 * and mostly a tag and a function for the page, plus the feed's key order and the PageKind that
 * binds them to LASTON.DAT. The functions are handed one record with its layouts and read it
 * through LastCallerView; none of them opens a file or walks records. Where a layout sets
 * zeroLogoffIsOnline, the logoff numbers 0 and kUnknownLogoff are states and not times, and page
 * and feed both single them out before treating the number as a time.
 */
#include <array>

#include "bbsdata/kept_callers.h"
#include "datetime/date_text.h"
#include "pages/tag_values.h"

namespace webtally {
namespace {

using F = LastCallerField;
// A pointer to member, so that the shared field templates can take the layout as a template
// argument and pick it out of whichever BbsLayouts the row brings.
constexpr auto kLayout = &BbsLayouts::lastCallers;

LastCallerView call(const RowInput& row) { return LastCallerView(row.record, row.layouts.lastCallers); }

// Shared by logon and logoff. The row's zone offset is applied here for the page; the feed
// functions below pass the bare number on without it.
Filled stamp(const RowInput& row, std::string& out, F field) {
  appendStamp(out, call(row).number(field), StampStyle::stamp, row.zoneOffsetHours);
  return Filled::plain;
}

// The feed functions get record and layouts apart instead of a RowInput, hence this second
// overload.
LastCallerView call(RecordBytes record, const BbsLayouts& layouts) {
  return LastCallerView(record, layouts.lastCallers);
}

// Some versions store 0 while the caller is still on; a kept call that
// was on and left LASTON.DAT unseen ended at a time not known.
bool online(const BbsLayouts& layouts, std::int32_t logoff) { return layouts.zeroLogoffIsOnline && logoff == 0; }
// The special number counts only where 0 means online. In other layouts it is a logoff like any
// other.
bool unknownLogoff(const BbsLayouts& layouts, std::int32_t logoff) {
  return layouts.zeroLogoffIsOnline && logoff == kUnknownLogoff;
}

// The last entry has a feed key but no tag: the page shows the same state as a word in place of
// the logoff time.
constexpr std::array<PublishedField, 9> kFields = {{
    {.tag = "<!--bbsnode-->",
     .value = numberField<kLayout, F::nodeNumber>,
     .feedKey = "node",
     .feed = feedNumber<kLayout, F::nodeNumber>},
    {.tag = "<!--username-->",
     .value = [](const RowInput& row, std::string& out) -> Filled {
       return appendName(out, call(row).text(F::userName));
     },
     .feedKey = "user",
     .feed =
         [](FeedEntry& feed, std::string_view key, std::int64_t, RecordBytes record, const BbsLayouts& layouts) {
           feed.name(key, fieldText(call(record, layouts), layouts.lastCallers, F::userName));
         }},
    {.tag = "<!--location-->",
     .value = htmlField<kLayout, F::location>,
     .feedKey = "location",
     .feed = feedText<kLayout, F::location>},
    {.tag = "<!--callnum-->",
     .value = numberField<kLayout, F::callNumber>,
     .feedKey = "call",
     .feed = feedNumber<kLayout, F::callNumber>},
    {.tag = "<!--callspeed-->",
     .value = numberField<kLayout, F::callSpeed>,
     .feedKey = "speed",
     .feed = feedNumber<kLayout, F::callSpeed>},
    {.tag = "<!--logontime-->",
     .value = [](const RowInput& row, std::string& out) -> Filled { return stamp(row, out, F::logonTime); },
     .feedKey = "logon",
     .feed = [](FeedEntry& feed, std::string_view key, std::int64_t, RecordBytes record,
                const BbsLayouts& layouts) { feed.moment(key, call(record, layouts).number(F::logonTime)); }},
    {.tag = "<!--logofftime-->",
     .value = [](const RowInput& row, std::string& out) -> Filled {
       // Both special numbers have to be caught before stamp, which would write them out as times.
       // Where zeroLogoffIsOnline is not set, even 0 goes on to stamp.
       if (row.layouts.zeroLogoffIsOnline && call(row).number(F::logoffTime) == 0) {
         out += std::string_view("online");
         return Filled::plain;
       }
       if (row.layouts.zeroLogoffIsOnline && call(row).number(F::logoffTime) == kUnknownLogoff) {
         out += std::string_view("unknown");
         return Filled::plain;
       }
       return stamp(row, out, F::logoffTime);
     },
     .feedKey = "logoff",
     .feed =
         [](FeedEntry& feed, std::string_view key, std::int64_t, RecordBytes record, const BbsLayouts& layouts) {
           // A call still on or of an end not known has no logoff: null.
           const std::int32_t logoff = call(record, layouts).number(F::logoffTime);
           // With zeroLogoffIsOnline set, 0 and kUnknownLogoff both go out as 0, while a logoff of
           // 1000 goes out as 1000. The "online" key tells the two nulls apart: true for the
           // first, false for the second.
           feed.moment(key, online(layouts, logoff) || unknownLogoff(layouts, logoff) ? 0 : logoff);
         }},
    {.tag = "<!--newuser-->",
     .value = [](const RowInput& row, std::string& out) -> Filled {
       // For other callers nothing is appended, so the tag leaves no text.
       if (call(row).flag(F::newUser)) out += '*';
       return Filled::plain;
     },
     .feedKey = "newUser",
     .feed = [](FeedEntry& feed, std::string_view key, std::int64_t, RecordBytes record,
                const BbsLayouts& layouts) { feed.boolean(key, call(record, layouts).flag(F::newUser)); }},
    {.feedKey = "online",
     .feed =
         [](FeedEntry& feed, std::string_view key, std::int64_t, RecordBytes record, const BbsLayouts& layouts) {
           feed.boolean(key, online(layouts, call(record, layouts).number(F::logoffTime)));
         }},
}};

// The nine feed keys of kFields in another order: newUser stands before logon here, but after
// logoff in the table. The size is written out, so one set too large would compile and leave an
// empty key at the end.
constexpr std::array<std::string_view, 9> kFeedOrder = {"node",    "user",  "location", "call",  "speed",
                                                        "newUser", "logon", "logoff",   "online"};

}  // namespace

// The last callers: the last N calls of the settings, hidden ones left out.
const PageKind kLastCallersPage{
    .word = "lastcall",
    .prefixField = SettingsField::lastCallersPrefix,
    .fileName = "LASTON.DAT",
    .directory = DataDirectory::data,
    .recordSize = [](const BbsLayouts& layouts) { return layouts.lastCallers.size; },
    .listing = {.window = Listing::Window::lastOnes, .length = SettingsField::lastCallersLength},
    .listed = [](const BbsLayouts& layouts,
                 RecordBytes record) { return !LastCallerView(record, layouts.lastCallers).flag(F::hidden); },
    .keptAcrossEmptying = true,
    .progressText = "`%generating last callers... ",
    .skipText = "laston.dat, skipping...",
    .fields = kFields,
    .feedOrder = kFeedOrder,
    .emptyText = "`0none yet.",
};

}  // namespace webtally
