#include <array>

#include "datetime/date_text.h"
#include "pages/tag_values.h"

namespace webtally {
namespace {

using F = NodeField;

NodeView node(const RowInput& row) { return NodeView(row.record, row.layouts.nodes); }

// An empty node still holds its previous user's data; it shows none of it.
bool empty(const RowInput& row) { return node(row).number(F::nodeUser) == 0; }

// The sex shown: 'X' (not known) for an empty node.
std::int32_t sexOf(const RowInput& row) { return empty(row) ? 'X' : node(row).number(F::sex); }

constexpr std::array<TagDef, 8> kTags = {{
    {"<!--nodenum-->",
     [](const RowInput& row, std::string& out) -> Filled {
       appendInt(out, row.index + 1);
       return Filled::plain;
     }},
    {"<!--username-->",
     [](const RowInput& row, std::string& out) -> Filled {
       return appendName(out, empty(row) ? std::string_view("- Empty -") : node(row).text(F::userName));
     }},
    {"<!--location-->",
     [](const RowInput& row, std::string& out) -> Filled {
       return empty(row) ? Filled::plain : filledText(appendHtml(out, node(row).text(F::location)));
     }},
    {"<!--userage-->",
     [](const RowInput& row, std::string& out) -> Filled {
       const std::int32_t age = node(row).number(F::age);
       if (empty(row) || age == 0) return Filled::absent;
       appendInt(out, age);
       return Filled::plain;
     }},
    {"<!--sex-->",
     [](const RowInput& row, std::string& out) -> Filled {
       const std::int32_t sex = sexOf(row);
       if (sex == 'X') return Filled::absent;
       return appendHtmlChar(out, static_cast<std::uint8_t>(sex));
     }},
    {"<!--sexlong-->",
     [](const RowInput& row, std::string& out) -> Filled {
       const std::int32_t sex = sexOf(row);
       out += sex == 'M' ? std::string_view("Male") : sex == 'X' ? std::string_view() : std::string_view("Female");
       return Filled::plain;
     }},
    {"<!--logontime-->",
     [](const RowInput& row, std::string& out) -> Filled {
       const std::int32_t logon = node(row).number(F::logonTime);
       if (empty(row) || logon <= 0) return Filled::absent;
       appendStamp(out, logon, StampStyle::time, row.zoneOffsetHours);
       return Filled::plain;
     }},
    {"<!--userdesc-->",
     [](const RowInput& row, std::string& out) -> Filled {
       return empty(row) ? Filled::plain : filledText(appendHtml(out, node(row).text(F::description)));
     }},
}};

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
    .tags = kTags,
    .emptyText = "`0no nodes yet.",
};

}  // namespace webtally
