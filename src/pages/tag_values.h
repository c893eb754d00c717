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

// A text field, at most as long as the field's room: a length byte beyond
// it (a damaged record) would otherwise carry the fields after it, a
// user's real name or birth date among them, into the feed.
template <typename Id>
std::string_view fieldText(const RecordView<Id>& view, const RecordLayout<Id>& layout, Id id) {
  return view.text(id).substr(0, layout[id].capacity);
}

// A feed member that is the text field `id` without its colours.
template <auto layout, auto id>
void feedText(FeedEntry& feed, std::string_view key, std::int64_t, RecordBytes record, const BbsLayouts& layouts) {
  feed.text(key, fieldText(RecordView(record, layouts.*layout), layouts.*layout, id));
}

// A feed member that is the number field `id`.
template <auto layout, auto id>
void feedNumber(FeedEntry& feed, std::string_view key, std::int64_t, RecordBytes record, const BbsLayouts& layouts) {
  feed.number(key, RecordView(record, layouts.*layout).number(id));
}

}  // namespace webtally
