#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "bbsdata/bbs_layouts.h"

namespace webtally {

// The BBS's system record: the first bytes of RENEGADE.DAT, as many as its
// layout has. Only the fields of SystemField are interpreted; the other
// bytes are kept as read.
class SystemRecord {
 public:
  SystemRecord() : SystemRecord(y2kLayouts().system) {}
  explicit SystemRecord(const SystemLayout& layout) : layout_(&layout), bytes_(layout.size, 0) {}

  std::span<std::uint8_t> bytes() { return bytes_; }
  SystemView view() const { return SystemView(bytes_, *layout_); }

  std::string text(SystemField field) const { return std::string(view().text(field)); }
  std::int32_t number(SystemField field) const { return view().number(field); }

  // Directory of USERS.DAT, BBSLIST.DAT, LASTON.DAT and HISTORY.DAT.
  std::string dataPath() const { return text(SystemField::dataPath); }
  // Directory of MULTNODE.DAT.
  std::string nodeDataPath() const { return text(SystemField::nodeDataPath); }

 private:
  const SystemLayout* layout_;
  std::vector<std::uint8_t> bytes_;
};

}  // namespace webtally
