#include "pages/record_tags.h"

#include <array>
#include <optional>
#include <string_view>

#include "bbsdata/data_records.h"
#include "console/text_utils.h"
#include "datetime/date_text.h"
#include "pages/html_text.h"
#include "pages/tag_replace.h"

namespace webtally {
namespace {

constexpr std::size_t kMaxTags = 11;

// The tags of each kind, in the order they are filled.
const std::vector<std::string_view>& tagsOf(StatKind kind) {
  static const std::vector<std::string_view> users = {
      "<!--username-->", "<!--realname-->", "<!--location-->", "<!--birthdate-->",
      "<!--age-->",      "<!--laston-->",   "<!--sex-->",      "<!--sexlong-->"};
  static const std::vector<std::string_view> bbsList = {
      "<!--bbsname-->",  "<!--sysopname-->",   "<!--telneturl-->", "<!--websiteurl-->",
      "<!--bbsphone-->", "<!--bbssoftware-->", "<!--bbsdesc-->",   "<!--bbsdesc2-->"};
  static const std::vector<std::string_view> lastCall = {
      "<!--bbsnode-->",   "<!--username-->",   "<!--location-->",   "<!--callnum-->",
      "<!--callspeed-->", "<!--logontime-->", "<!--logofftime-->", "<!--newuser-->"};
  static const std::vector<std::string_view> nodeList = {
      "<!--nodenum-->", "<!--username-->", "<!--location-->",  "<!--userage-->",
      "<!--sex-->",     "<!--sexlong-->",  "<!--logontime-->", "<!--userdesc-->"};
  static const std::vector<std::string_view> history = {
      "<!--bbsdate-->",  "<!--callers-->", "<!--newusers-->", "<!--msgposts-->",
      "<!--email-->",    "<!--feedback-->", "<!--errors-->",  "<!--uploads-->",
      "<!--downloads-->", "<!--uploadsk-->", "<!--downloadsk-->"};
  switch (kind) {
    case StatKind::users:
      return users;
    case StatKind::bbsList:
      return bbsList;
    case StatKind::lastCall:
      return lastCall;
    case StatKind::nodeList:
      return nodeList;
    case StatKind::history:
      break;
  }
  return history;
}

std::string nameText(const std::string& stored) { return encodeHtml(properCase(stored)); }
std::string charText(std::uint8_t c) { return encodeHtml(std::string(1, static_cast<char>(c))); }

// The value of tag number `index` of the kind for one record, or nothing
// when the tag is to stay in the line (a node's missing age, sex or time).
class RecordValues {
 public:
  RecordValues(StatKind kind, RecordBytes record, std::int64_t recordIndex, const TagSettings& settings)
      : kind_(kind), record_(record), recordIndex_(recordIndex), settings_(settings) {}

  // Values are worked out when a line first needs them and kept for the
  // record's other lines: most templates use only some of the tags.
  const std::optional<std::string>& get(std::size_t index) {
    if (!known_[index]) {
      values_[index] = compute(index);
      known_[index] = true;
    }
    return values_[index];
  }

 private:
  std::optional<std::string> compute(std::size_t index) const {
    switch (kind_) {
      case StatKind::users:
        return userValue(index);
      case StatKind::bbsList:
        return bbsListValue(index);
      case StatKind::lastCall:
        return lastCallValue(index);
      case StatKind::nodeList:
        return nodeValue(index);
      case StatKind::history:
        break;
    }
    return historyValue(index);
  }

  std::string userValue(std::size_t index) const {
    const UserRecord user{record_};
    switch (index) {
      case 0:
        return nameText(user.userName());
      case 1:
        return nameText(user.realName());
      case 2:
        return encodeHtml(user.location());
      case 3:
        return formatStamp(user.birthDate(), StampStyle::date, settings_.zoneOffsetHours);
      case 4:
        return intToText(ageFromDateText(dateText(user.birthDate()), settings_.today));
      case 5:
        return formatStamp(user.lastOnTime(), StampStyle::date, settings_.zoneOffsetHours);
      case 6:
        return charText(user.sex());
      default:
        return user.sex() == 'M' ? "Male" : "Female";
    }
  }

  std::string bbsListValue(std::size_t index) const {
    const BbsListRecord bbs{record_};
    switch (index) {
      case 0:
        return encodeHtml(bbs.bbsName());
      case 1:
        return encodeHtml(bbs.sysopName());
      case 2:
        return encodeHtml(bbs.telnetUrl());
      case 3:
        return encodeHtml(bbs.websiteUrl());
      case 4:
        return encodeHtml(bbs.bbsPhone());
      case 5:
        return encodeHtml(bbs.bbsSoftware());
      case 6:
        return encodeHtml(bbs.description());
      default:
        return encodeHtml(bbs.description2());
    }
  }

  std::string lastCallValue(std::size_t index) const {
    const LastCallerRecord call{record_};
    switch (index) {
      case 0:
        return intToText(call.nodeNumber());
      case 1:
        return nameText(call.userName());
      case 2:
        return encodeHtml(call.location());
      case 3:
        return intToText(call.callNumber());
      case 4:
        return intToText(call.callSpeed());
      case 5:
        return formatStamp(call.logonTime(), StampStyle::stamp, settings_.zoneOffsetHours);
      case 6:
        return formatStamp(call.logoffTime(), StampStyle::stamp, settings_.zoneOffsetHours);
      default:
        return call.newUser() ? "*" : "";
    }
  }

  std::optional<std::string> nodeValue(std::size_t index) const {
    const NodeRecord node{record_};
    // An empty node still holds its previous user's data; it shows none of it.
    const bool empty = node.nodeUser() == 0;
    const std::uint8_t sex = empty ? 'X' : node.sex();
    switch (index) {
      case 0:
        return intToText(static_cast<std::int32_t>(recordIndex_ + 1));
      case 1:
        return nameText(empty ? "- Empty -" : node.userName());
      case 2:
        return empty ? "" : encodeHtml(node.location());
      case 3:
        if (empty || node.age() == 0) return std::nullopt;
        return intToText(node.age());
      case 4:
        if (sex == 'X') return std::nullopt;
        return charText(sex);
      case 5:
        return sex == 'M' ? "Male" : sex == 'X' ? "" : "Female";
      case 6:
        if (empty || node.logonTime() <= 0) return std::nullopt;
        return formatStamp(node.logonTime(), StampStyle::time, settings_.zoneOffsetHours);
      default:
        return empty ? "" : encodeHtml(node.description());
    }
  }

  std::string historyValue(std::size_t index) const {
    const HistoryRecord day{record_};
    switch (index) {
      case 0:
        return encodeHtml(day.historyDate());
      case 1:
        return intToText(day.callers());
      case 2:
        return intToText(day.newUsers());
      case 3:
        return intToText(day.messagePosts());
      case 4:
        return intToText(day.emailSent());
      case 5:
        return intToText(day.feedbackSent());
      case 6:
        return intToText(day.errors());
      case 7:
        return intToText(day.uploads());
      case 8:
        return intToText(day.downloads());
      case 9:
        return intToText(day.uploadKbytes());
      default:
        return intToText(day.downloadKbytes());
    }
  }

  StatKind kind_;
  RecordBytes record_;
  std::int64_t recordIndex_;
  const TagSettings& settings_;
  std::array<std::optional<std::string>, kMaxTags> values_{};
  std::array<bool, kMaxTags> known_{};
};

}  // namespace

RowFiller::RowFiller(StatKind kind, std::vector<std::string> rowLines, TagSettings settings)
    : kind_(kind), rowLines_(std::move(rowLines)), settings_(std::move(settings)) {}

void RowFiller::fill(RecordBytes record, std::int64_t recordIndex, std::string& out) {
  const auto& tags = tagsOf(kind_);
  RecordValues values(kind_, record, recordIndex, settings_);
  std::string line;
  for (const std::string& templateLine : rowLines_) {
    line = templateLine;
    // Every tag starts with "<!--": a line without one has nothing to fill.
    if (line.find("<!--") != std::string::npos) {
      for (std::size_t i = 0; i < tags.size(); ++i) {
        if (line.find(tags[i]) == std::string::npos) continue;
        const auto& value = values.get(i);
        if (value) line = replaceAll(line, tags[i], *value);
      }
    }
    out += convertPipeColours(line);
    out += "\r\n";
  }
}

}  // namespace webtally
