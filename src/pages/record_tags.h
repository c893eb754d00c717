#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "bbsdata/byte_fields.h"
#include "pages/stat_kind.h"

namespace webtally {

// What record values depend on besides the record: the zone offset of the
// times and today's date text (for ages).
struct TagSettings {
  int zoneOffsetHours = 0;
  std::string today;
};

// Fills the row template once for each listed record of one page kind.
class RowFiller {
 public:
  // `rowLines` are the row template's lines, read once for the page.
  RowFiller(StatKind kind, std::vector<std::string> rowLines, TagSettings settings);

  // Appends one filled line, ending in CR LF, per row-template line for the
  // record `record` at index `recordIndex` of its file.
  void fill(RecordBytes record, std::int64_t recordIndex, std::string& out);

 private:
  StatKind kind_;
  std::vector<std::string> rowLines_;
  TagSettings settings_;
};

}  // namespace webtally
