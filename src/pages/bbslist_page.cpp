#include <array>
#include <string>
#include <string_view>

#include "pages/tag_values.h"

namespace webtally {
namespace {

using F = BbsListField;
constexpr auto kLayout = &BbsLayouts::bbsList;

// The telnet address as a link target: "telnet://" goes before an address
// stored without it, so a sysop may type either form, and an address can
// never become a link of another scheme.
Filled telnetLink(const RowInput& row, std::string& out) {
  constexpr std::string_view kScheme = "telnet://";
  const std::string_view address = BbsListView(row.record, row.layouts.bbsList).text(F::telnetUrl);
  bool hasScheme = address.size() >= kScheme.size();
  for (std::size_t i = 0; hasScheme && i < kScheme.size(); ++i) hasScheme = lowerCaseChar(address[i]) == kScheme[i];
  if (!hasScheme) out += kScheme;
  return filledText(appendHtml(out, address));
}

constexpr std::array<PublishedField, 9> kFields = {{
    {.tag = "<!--bbsname-->",
     .value = htmlField<kLayout, F::bbsName>,
     .feedKey = "name",
     .feed = feedText<kLayout, F::bbsName>},
    {.tag = "<!--sysopname-->",
     .value = htmlField<kLayout, F::sysopName>,
     .feedKey = "sysop",
     .feed = feedText<kLayout, F::sysopName>},
    {.tag = "<!--telneturl-->",
     .value = htmlField<kLayout, F::telnetUrl>,
     .feedKey = "telnet",
     .feed = feedText<kLayout, F::telnetUrl>},
    {.tag = "<!--telnetlink-->", .value = telnetLink},
    {.tag = "<!--websiteurl-->",
     .value = htmlField<kLayout, F::websiteUrl>,
     .feedKey = "website",
     .feed = feedText<kLayout, F::websiteUrl>},
    {.tag = "<!--bbsphone-->",
     .value = htmlField<kLayout, F::bbsPhone>,
     .feedKey = "phone",
     .feed = feedText<kLayout, F::bbsPhone>},
    {.tag = "<!--bbssoftware-->",
     .value = htmlField<kLayout, F::bbsSoftware>,
     .feedKey = "software",
     .feed = feedText<kLayout, F::bbsSoftware>},
    {.tag = "<!--bbsdesc-->",
     .value = htmlField<kLayout, F::description>,
     .feedKey = "description",
     .feed = feedText<kLayout, F::description>},
    {.tag = "<!--bbsdesc2-->",
     .value = htmlField<kLayout, F::description2>,
     .feedKey = "description2",
     .feed = feedText<kLayout, F::description2>},
}};

// An entry of the BBS list as the feed shows it: a public listing of
// another board.
constexpr std::array<std::string_view, 8> kFeedOrder = {"name",  "sysop",    "telnet",      "website",
                                                        "phone", "software", "description", "description2"};

// Records of the wide kind where the file's size fits them and not the
// others.
void fitToFile(BbsLayouts& layouts, std::uint64_t fileSize) {
  const std::size_t wide = layouts.bbsListWide.size;
  if (wide != 0 && fileSize % wide == 0 && fileSize % layouts.bbsList.size != 0) layouts.bbsList = layouts.bbsListWide;
}

bool adoptLinked(BbsLayouts& layouts) {
  if (layouts.bbsListLinked.size == 0) return false;
  layouts.bbsList = layouts.bbsListLinked;
  return true;
}

std::int64_t nextLinked(const BbsLayouts& layouts, RecordBytes record) {
  return BbsListView(record, layouts.bbsList).number(F::next);
}

}  // namespace

// The other boards: every entry of the list.
const PageKind kBbsListPage{
    .word = "bbslist",
    .prefixField = SettingsField::bbsListPrefix,
    .fileName = "BBSLIST.DAT",
    .directory = DataDirectory::data,
    .recordSize = [](const BbsLayouts& layouts) { return layouts.bbsList.size; },
    .fitToFile = fitToFile,
    .linked = {.fileName = "BBSLIST.BBS", .readingText = "bbslist.bbs... ", .adopt = adoptLinked, .next = nextLinked},
    .listed = listedAlways,
    .progressText = "`%generating bbslist... ",
    .skipText = "bbslist.dat, skipping...",
    .fields = kFields,
    .feedOrder = kFeedOrder,
    .emptyText = "`0no other boards yet.",
};

}  // namespace webtally
