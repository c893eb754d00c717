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
void appendName(std::string& out, std::string_view stored);
// One stored character as HTML text.
void appendHtmlChar(std::string& out, std::uint8_t c);

// A tag value that is the text field `id` as HTML text; `layout` is the
// member of BbsLayouts that lays out the row's record.
template <auto layout, auto id>
bool htmlField(const RowInput& row, std::string& out) {
  appendHtml(out, RecordView(row.record, row.layouts.*layout).text(id));
  return true;
}

// A tag value that is the number field `id` in decimal.
template <auto layout, auto id>
bool numberField(const RowInput& row, std::string& out) {
  appendInt(out, RecordView(row.record, row.layouts.*layout).number(id));
  return true;
}

}  // namespace webtally
