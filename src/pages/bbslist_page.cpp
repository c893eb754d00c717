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

constexpr std::array<TagDef, 9> kTags = {{
    {"<!--bbsname-->", htmlField<kLayout, F::bbsName>},
    {"<!--sysopname-->", htmlField<kLayout, F::sysopName>},
    {"<!--telneturl-->", htmlField<kLayout, F::telnetUrl>},
    {"<!--telnetlink-->", telnetLink},
    {"<!--websiteurl-->", htmlField<kLayout, F::websiteUrl>},
    {"<!--bbsphone-->", htmlField<kLayout, F::bbsPhone>},
    {"<!--bbssoftware-->", htmlField<kLayout, F::bbsSoftware>},
    {"<!--bbsdesc-->", htmlField<kLayout, F::description>},
    {"<!--bbsdesc2-->", htmlField<kLayout, F::description2>},
}};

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
    .tags = kTags,
    .emptyText = "`0no other boards yet.",
};

}  // namespace webtally
