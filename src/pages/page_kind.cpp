#include "pages/page_kind.h"

#include <array>
#include <string_view>
#include <vector>

namespace webtally {
namespace {

// In the order "all" builds the pages.
constexpr std::array<const PageKind*, 6> kKinds = {&kUsersPage, &kBbsListPage, &kLastCallersPage,
                                                   &kNodesPage, &kHistoryPage, &kTopPage};
// The front page last: its list is the last callers as their page lists them.
constexpr std::array<const PageKind*, 7> kPages = {&kUsersPage,   &kBbsListPage, &kLastCallersPage, &kNodesPage,
                                                   &kHistoryPage, &kTopPage,     &kFrontPage};

}  // namespace

std::span<const PageKind* const> pageKinds() { return kKinds; }

std::span<const PageKind* const> allPages() { return kPages; }

std::vector<TagDef> rowTags(const PageKind& kind) {
  std::vector<TagDef> tags;
  for (const PublishedField& field : kind.fields) {
    if (!field.tag.empty()) tags.push_back({field.tag, field.value});
  }
  return tags;
}

// What a record of a page holds that is personal stays out of the feed
// whatever the order lists: this is the one place the feed's fields are
// chosen.
std::vector<const PublishedField*> feedFields(const PageKind& kind) {
  std::vector<const PublishedField*> fields;
  for (const std::string_view key : kind.feedOrder) {
    for (const PublishedField& field : kind.fields) {
      if (field.feedKey != key || field.feed == nullptr) continue;
      if (!field.personal) fields.push_back(&field);
      break;
    }
  }
  return fields;
}

bool listedAlways(const BbsLayouts&, RecordBytes) { return true; }

}  // namespace webtally
