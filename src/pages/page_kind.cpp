#include "pages/page_kind.h"

#include <array>

namespace webtally {
namespace {

// In the order "all" builds the pages.
constexpr std::array<const PageKind*, 5> kKinds = {&kUsersPage, &kBbsListPage, &kLastCallersPage, &kNodesPage,
                                                   &kHistoryPage};

}  // namespace

std::span<const PageKind* const> pageKinds() { return kKinds; }

namespace listing {

std::int64_t fromFirst(const SettingsRecord&, std::int64_t) { return 0; }

std::int64_t fromSecond(const SettingsRecord&, std::int64_t) { return 1; }

std::int64_t lastOnes(std::int64_t count, std::int16_t length) {
  const std::int64_t first = count - length;
  return first < 0 ? std::int64_t{0} : first;
}

bool always(const BbsLayouts&, RecordBytes) { return true; }

}  // namespace listing
}  // namespace webtally
