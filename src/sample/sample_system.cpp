#include "sample/sample_system.h"

#include <algorithm>
#include <limits>
#include <string>

#include "sample/sample_calls.h"
#include "sample/sample_people.h"

namespace webtally {
namespace {

// A total as its 32-bit field holds it: pinned to the field's range.
std::int32_t fitS32(std::int64_t value) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                            std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

SampleDataDirectories sampleDataDirectories(const SystemLayout& layout) {
  const bool shared = layout[SystemField::nodeDataPath].offset == layout[SystemField::dataPath].offset;
  return {"DATA", shared ? "DATA" : "NODES"};
}

SystemValues sampleSystem(const SampleSizes& sizes, const BbsLayouts& layouts) {
  const SampleDataDirectories dirs = sampleDataDirectories(layouts.system);
  SystemValues s;
  s.dataPath = "BBS\\" + std::string(dirs.data) + "\\";
  s.nodeDataPath = "BBS\\" + std::string(dirs.nodes) + "\\";
  s.bbsName = "The Neon Lagoon";
  s.bbsPhone = "941-555-0142";
  s.sysopName = "The Keeper";
  // The last call's number is the count of calls; the other totals grow
  // with the history's days.
  const std::int64_t calls = static_cast<std::int64_t>(kFirstCallNumber) + sizes.callers - 1;
  s.totalCalls = fitS32(calls);
  const std::int64_t userRecords = userRecordOf(sizes.users, layouts);
  s.totalUsers =
      static_cast<std::int16_t>(std::clamp<std::int64_t>(userRecords - 1, 0, std::numeric_limits<std::int16_t>::max()));
  s.daysOnline =
      static_cast<std::uint16_t>(std::clamp<std::uint32_t>(std::max<std::uint32_t>(sizes.days, 2917), 0, 65535));
  s.totalTime = fitS32(calls * 27);  // minutes, about 27 per call
  s.totalPosts = fitS32(18342 + static_cast<std::int64_t>(sizes.days) * 41);
  s.totalDownloads = fitS32(23607 + static_cast<std::int64_t>(sizes.days) * 19);
  s.totalUploads = fitS32(3128 + static_cast<std::int64_t>(sizes.days) * 3);
  return s;
}

}  // namespace webtally
