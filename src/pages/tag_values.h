#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/text_utils.h"
#include "pages/html_text.h"
#include "pages/page_kind.h"

namespace webtally {

// Building blocks of the page kinds' tag values.

// A stored name in proper case, as HTML text.
Filled appendName(std::string& out, std::string_view stored);
// One stored character as HTML text.
Filled appendHtmlChar(std::string& out, std::uint8_t c);

// A tag value that is the text field `id` as HTML text; `layout` is the
// member of BbsLayouts that lays out the row's record.
template <auto layout, auto id>
Filled htmlField(const RowInput& row, std::string& out) {
  return filledText(appendHtml(out, RecordView(row.record, row.layouts.*layout).text(id)));
}

// A tag value that is the number field `id` in decimal.
template <auto layout, auto id>
Filled numberField(const RowInput& row, std::string& out) {
  appendInt(out, RecordView(row.record, row.layouts.*layout).number(id));
  return Filled::plain;
}

}  // namespace webtally
