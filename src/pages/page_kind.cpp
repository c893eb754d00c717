#include "pages/page_kind.h"

#include <array>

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

bool listedAlways(const BbsLayouts&, RecordBytes) { return true; }

}  // namespace webtally
