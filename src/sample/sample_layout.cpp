#include "sample/sample_layout.h"

#include <array>

namespace webtally {
namespace {

// Renegade 1.19's RENEGADE.DAT is written at the size of the line's newest
// versions; the fields read sit at the same offsets in all its sizes.
constexpr std::size_t k119SystemFileSize = 11473;

const std::array<SampleLayout, 3>& table() {
  static const std::array<SampleLayout, 3> layouts{{
      {.name = "y2k",
       .about = "Renegade Y2K",
       .layouts = &y2kLayouts(),
       .bbsList = &y2kLayouts().bbsList,
       .systemFileSize = y2kLayouts().system.size},
      {.name = "1.19",
       .about = "Renegade 1.19 to 1.40",
       .layouts = &r119Layouts(),
       .bbsList = &r119Layouts().bbsList,
       .systemFileSize = k119SystemFileSize},
      {.name = "y2k-bbs",
       .about = "Renegade Y2K with the BBS list in BBSLIST.BBS",
       .layouts = &y2kLayouts(),
       .bbsList = &y2kLayouts().bbsListLinked,
       .systemFileSize = y2kLayouts().system.size},
  }};
  return layouts;
}

}  // namespace

std::span<const SampleLayout> sampleLayouts() { return table(); }

const SampleLayout& defaultSampleLayout() { return table().front(); }

const SampleLayout* sampleLayoutNamed(std::string_view name) {
  for (const SampleLayout& layout : table()) {
    if (layout.name == name) return &layout;
  }
  return nullptr;
}

}  // namespace webtally
