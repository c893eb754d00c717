#include "sample/sample_layout.h"

#include <string>
#include <vector>

namespace webtally {
namespace {

// Each version's files with BBSLIST.DAT, in the order of the versions; then
// the same again with the list in BBSLIST.BBS, for the versions that may
// keep it there. RENEGADE.DAT is written at the size of the version's
// newest release.
const std::vector<SampleLayout>& table() {
  static const std::vector<SampleLayout> layouts = [] {
    std::vector<SampleLayout> all;
    for (const BoardVersion& version : boardVersions()) {
      all.push_back({.name = std::string(version.name),
                     .about = std::string(version.description),
                     .layouts = version.layouts,
                     .bbsList = &version.layouts->bbsList,
                     .systemFileSize = version.systemFileSizes.back()});
    }
    for (const BoardVersion& version : boardVersions()) {
      if (version.layouts->bbsListLinked.size == 0) continue;
      all.push_back({.name = std::string(version.name) + "-bbs",
                     .about = std::string(version.description) + " with the BBS list in BBSLIST.BBS",
                     .layouts = version.layouts,
                     .bbsList = &version.layouts->bbsListLinked,
                     .systemFileSize = version.systemFileSizes.back()});
    }
    return all;
  }();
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
