#include <array>

#include "pages/tag_values.h"

namespace webtally {
namespace {

using F = BbsListField;
constexpr auto kLayout = &BbsLayouts::bbsList;

constexpr std::array<TagDef, 8> kTags = {{
    {"<!--bbsname-->", htmlField<kLayout, F::bbsName>},
    {"<!--sysopname-->", htmlField<kLayout, F::sysopName>},
    {"<!--telneturl-->", htmlField<kLayout, F::telnetUrl>},
    {"<!--websiteurl-->", htmlField<kLayout, F::websiteUrl>},
    {"<!--bbsphone-->", htmlField<kLayout, F::bbsPhone>},
    {"<!--bbssoftware-->", htmlField<kLayout, F::bbsSoftware>},
    {"<!--bbsdesc-->", htmlField<kLayout, F::description>},
    {"<!--bbsdesc2-->", htmlField<kLayout, F::description2>},
}};

}  // namespace

// The other boards: every entry of the list.
const PageKind kBbsListPage{
    StatKind::bbsList,
    "bbslist",
    "BBSLIST",
    "--bbslist-prefix",
    "... of the other BBSes",
    SettingsField::bbsListPrefix,
    "BBSLIST.DAT",
    DataDirectory::data,
    [](const BbsLayouts& layouts) { return layouts.bbsList.size; },
    listing::fromFirst,
    listing::always,
    "`%generating bbslist... ",
    "bbslist.dat, skipping...",
    "",
    kTags,
};

}  // namespace webtally
