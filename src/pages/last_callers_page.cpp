#include <array>

#include "bbsdata/kept_callers.h"
#include "datetime/date_text.h"
#include "pages/tag_values.h"

namespace webtally {
namespace {

using F = LastCallerField;
constexpr auto kLayout = &BbsLayouts::lastCallers;

LastCallerView call(const RowInput& row) { return LastCallerView(row.record, row.layouts.lastCallers); }

Filled stamp(const RowInput& row, std::string& out, F field) {
  appendStamp(out, call(row).number(field), StampStyle::stamp, row.zoneOffsetHours);
  return Filled::plain;
}

constexpr std::array<TagDef, 8> kTags = {{
    {"<!--bbsnode-->", numberField<kLayout, F::nodeNumber>},
    {"<!--username-->",
     [](const RowInput& row, std::string& out) -> Filled { return appendName(out, call(row).text(F::userName)); }},
    {"<!--location-->", htmlField<kLayout, F::location>},
    {"<!--callnum-->", numberField<kLayout, F::callNumber>},
    {"<!--callspeed-->", numberField<kLayout, F::callSpeed>},
    {"<!--logontime-->", [](const RowInput& row, std::string& out) -> Filled { return stamp(row, out, F::logonTime); }},
    {"<!--logofftime-->",
     [](const RowInput& row, std::string& out) -> Filled {
       // Some versions store 0 while the caller is still on; a kept call
       // that was on and left LASTON.DAT unseen ended at a time not known.
       if (row.layouts.zeroLogoffIsOnline && call(row).number(F::logoffTime) == 0) {
         out += std::string_view("online");
         return Filled::plain;
       }
       if (row.layouts.zeroLogoffIsOnline && call(row).number(F::logoffTime) == kUnknownLogoff) {
         out += std::string_view("unknown");
         return Filled::plain;
       }
       return stamp(row, out, F::logoffTime);
     }},
    {"<!--newuser-->",
     [](const RowInput& row, std::string& out) -> Filled {
       if (call(row).flag(F::newUser)) out += '*';
       return Filled::plain;
     }},
}};

}  // namespace

// The last callers: the last N calls of the settings, hidden ones left out.
const PageKind kLastCallersPage{
    .word = "lastcall",
    .defaultPrefix = "LASTCALL",
    .prefixOption = "--lastcall-prefix",
    .prefixHelp = "... of the last callers",
    .prefixField = SettingsField::lastCallersPrefix,
    .fileName = "LASTON.DAT",
    .directory = DataDirectory::data,
    .recordSize = [](const BbsLayouts& layouts) { return layouts.lastCallers.size; },
    .firstListed = [](const SettingsRecord& settings,
                      std::int64_t count) { return listing::lastOnes(count, settings.lastCallersLength()); },
    .listed = [](const BbsLayouts& layouts,
                 RecordBytes record) { return !LastCallerView(record, layouts.lastCallers).flag(F::hidden); },
    .progressText = "`%generating last callers... ",
    .skipText = "laston.dat, skipping...",
    .tags = kTags,
    .emptyText = "`0none yet.",
};

}  // namespace webtally
