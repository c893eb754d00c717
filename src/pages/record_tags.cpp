#include "pages/record_tags.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>

#include "bbsdata/data_records.h"
#include "base/text_utils.h"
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

// Names are shown in proper case.
void appendName(std::string& out, std::string& scratch, std::string_view stored) {
  scratch.clear();
  appendProperCase(scratch, stored);
  appendHtml(out, scratch);
}

void appendChar(std::string& out, std::uint8_t c) {
  const char ch = static_cast<char>(c);
  appendHtml(out, std::string_view(&ch, 1));
}

}  // namespace

// The values of one record's tags. Each value is worked out when a line
// first needs it and kept for the record's other lines (most templates use
// only some of the tags); the texts keep their memory from record to
// record.
class RowFiller::Values {
 public:
  Values(StatKind kind, const TagSettings& settings)
      : kind_(kind), settings_(settings), today_(readDateText(settings.today)) {}

  void start(RecordBytes record, std::int64_t recordIndex) {
    record_ = record;
    recordIndex_ = recordIndex;
    state_.fill(State::unknown);
  }

  // The value of tag number `index` of the kind, or nullptr when the tag
  // is to stay in the line (a node's missing age, sex or time).
  const std::string* get(std::size_t index) {
    known(index);
    return state_[index] == State::absent ? nullptr : &texts_[index];
  }

  // Whether the value of tag `index` holds a "|", which may be part of a
  // colour code once the value is in its line.
  bool hasBar(std::size_t index) {
    known(index);
    return state_[index] == State::withBar;
  }

 private:
  enum class State : std::uint8_t { unknown, plain, withBar, absent };

  void known(std::size_t index) {
    if (state_[index] != State::unknown) return;
    std::string& text = texts_[index];
    text.clear();
    if (!compute(index, text)) {
      state_[index] = State::absent;
    } else {
      // Values are short: a plain loop beats a call to memchr.
      const bool bar = std::find(text.begin(), text.end(), '|') != text.end();
      state_[index] = bar ? State::withBar : State::plain;
    }
  }

  bool compute(std::size_t index, std::string& out) {
    switch (kind_) {
      case StatKind::users:
        userValue(index, out);
        return true;
      case StatKind::bbsList:
        bbsListValue(index, out);
        return true;
      case StatKind::lastCall:
        lastCallValue(index, out);
        return true;
      case StatKind::nodeList:
        return nodeValue(index, out);
      case StatKind::history:
        break;
    }
    historyValue(index, out);
    return true;
  }

  void userValue(std::size_t index, std::string& out) {
    const UserRecord user{record_};
    switch (index) {
      case 0:
        return appendName(out, scratch_, user.userName());
      case 1:
        return appendName(out, scratch_, user.realName());
      case 2:
        return appendHtml(out, user.location());
      case 3:
        return appendStamp(out, user.birthDate(), StampStyle::date, settings_.zoneOffsetHours);
      case 4:
        return appendInt(out, ageOn(user.birthDate(), today_));
      case 5:
        return appendStamp(out, user.lastOnTime(), StampStyle::date, settings_.zoneOffsetHours);
      case 6:
        return appendChar(out, user.sex());
      default:
        out += user.sex() == 'M' ? "Male" : "Female";
    }
  }

  void bbsListValue(std::size_t index, std::string& out) const {
    const BbsListRecord bbs{record_};
    switch (index) {
      case 0:
        return appendHtml(out, bbs.bbsName());
      case 1:
        return appendHtml(out, bbs.sysopName());
      case 2:
        return appendHtml(out, bbs.telnetUrl());
      case 3:
        return appendHtml(out, bbs.websiteUrl());
      case 4:
        return appendHtml(out, bbs.bbsPhone());
      case 5:
        return appendHtml(out, bbs.bbsSoftware());
      case 6:
        return appendHtml(out, bbs.description());
      default:
        return appendHtml(out, bbs.description2());
    }
  }

  void lastCallValue(std::size_t index, std::string& out) {
    const LastCallerRecord call{record_};
    switch (index) {
      case 0:
        return appendInt(out, call.nodeNumber());
      case 1:
        return appendName(out, scratch_, call.userName());
      case 2:
        return appendHtml(out, call.location());
      case 3:
        return appendInt(out, call.callNumber());
      case 4:
        return appendInt(out, call.callSpeed());
      case 5:
        return appendStamp(out, call.logonTime(), StampStyle::stamp, settings_.zoneOffsetHours);
      case 6:
        return appendStamp(out, call.logoffTime(), StampStyle::stamp, settings_.zoneOffsetHours);
      default:
        if (call.newUser()) out += '*';
    }
  }

  bool nodeValue(std::size_t index, std::string& out) {
    const NodeRecord node{record_};
    // An empty node still holds its previous user's data; it shows none of it.
    const bool empty = node.nodeUser() == 0;
    const std::uint8_t sex = empty ? 'X' : node.sex();
    switch (index) {
      case 0:
        appendInt(out, recordIndex_ + 1);
        break;
      case 1:
        appendName(out, scratch_, empty ? std::string_view("- Empty -") : node.userName());
        break;
      case 2:
        if (!empty) appendHtml(out, node.location());
        break;
      case 3:
        if (empty || node.age() == 0) return false;
        appendInt(out, node.age());
        break;
      case 4:
        if (sex == 'X') return false;
        appendChar(out, sex);
        break;
      case 5:
        out += sex == 'M' ? "Male" : sex == 'X' ? "" : "Female";
        break;
      case 6:
        if (empty || node.logonTime() <= 0) return false;
        appendStamp(out, node.logonTime(), StampStyle::time, settings_.zoneOffsetHours);
        break;
      default:
        if (!empty) appendHtml(out, node.description());
    }
    return true;
  }

  void historyValue(std::size_t index, std::string& out) const {
    const HistoryRecord day{record_};
    switch (index) {
      case 0:
        return appendHtml(out, day.historyDate());
      case 1:
        return appendInt(out, day.callers());
      case 2:
        return appendInt(out, day.newUsers());
      case 3:
        return appendInt(out, day.messagePosts());
      case 4:
        return appendInt(out, day.emailSent());
      case 5:
        return appendInt(out, day.feedbackSent());
      case 6:
        return appendInt(out, day.errors());
      case 7:
        return appendInt(out, day.uploads());
      case 8:
        return appendInt(out, day.downloads());
      case 9:
        return appendInt(out, day.uploadKbytes());
      default:
        return appendInt(out, day.downloadKbytes());
    }
  }

  StatKind kind_;
  const TagSettings& settings_;
  DateTextParts today_;
  RecordBytes record_;
  std::int64_t recordIndex_ = 0;
  std::array<State, kMaxTags> state_{};
  std::array<std::string, kMaxTags> texts_{};
  std::string scratch_;
};

// Splits `line` at its tags when that gives the same result as replacing
// the kind's tags one after another. It does when every "<!--" in the line
// starts one of the tags: values never hold "<" (text values are HTML
// text, the others numbers, dates and fixed words), so no replacement can
// make a new tag out of the text around it,
// and no tag can match where another stands, because no tag's name holds
// "-" or ">" (so none is the start of another). Anything else, an HTML
// comment or a tag of another page, say, leaves the line to replacing.
std::vector<RowFiller::Piece> RowFiller::splitAtTags(std::string_view line, StatKind kind) {
  const auto& tags = tagsOf(kind);
  constexpr std::string_view kOpen = "<!--";
  std::vector<Piece> pieces;
  std::size_t textBegin = 0;
  std::size_t at = line.find(kOpen);
  while (at != std::string_view::npos) {
    int found = -1;
    for (std::size_t i = 0; i < tags.size(); ++i) {
      if (line.compare(at, tags[i].size(), tags[i]) == 0) {
        found = static_cast<int>(i);
        break;
      }
    }
    if (found < 0) return {};
    pieces.push_back({textBegin, at, found});
    textBegin = at + tags[static_cast<std::size_t>(found)].size();
    at = line.find(kOpen, textBegin);
  }
  pieces.push_back({textBegin, line.size(), -1});
  return pieces;
}

RowFiller::RowFiller(StatKind kind, std::vector<std::string> rowLines, TagSettings settings, FillMethod method)
    : kind_(kind), settings_(std::move(settings)), values_(std::make_unique<Values>(kind_, settings_)) {
  lines_.reserve(rowLines.size());
  for (std::string& text : rowLines) {
    Line line{std::move(text), {}, false};
    line.hasBar = line.text.find('|') != std::string::npos;
    if (method == FillMethod::fastest) line.pieces = splitAtTags(line.text, kind_);
    lines_.push_back(std::move(line));
  }
}

RowFiller::~RowFiller() = default;

void RowFiller::fill(RecordBytes record, std::int64_t recordIndex, std::string& out) {
  const auto& tags = tagsOf(kind_);
  Values& values = *values_;
  values.start(record, recordIndex);
  for (const Line& line : lines_) {
    if (!line.pieces.empty()) {
      // Values are HTML text, numbers or fixed words: none holds "<", so
      // each goes straight into its gap. Colour codes are turned into font
      // tags only when a "|" is there to start one; then the line is put
      // together first, as a code may span text and value.
      bool colourCodes = line.hasBar;
      for (const Piece& piece : line.pieces) {
        if (piece.tag >= 0 && values.hasBar(static_cast<std::size_t>(piece.tag))) colourCodes = true;
      }
      std::string& to = colourCodes ? filled_ : out;
      if (colourCodes) filled_.clear();
      for (const Piece& piece : line.pieces) {
        to.append(line.text, piece.textBegin, piece.textEnd - piece.textBegin);
        if (piece.tag < 0) break;
        const std::string* value = values.get(static_cast<std::size_t>(piece.tag));
        to.append(value != nullptr ? std::string_view(*value) : tags[static_cast<std::size_t>(piece.tag)]);
      }
      if (colourCodes) appendPipeColours(out, filled_);
    } else {
      filled_ = line.text;
      // Every tag starts with "<!--": a line without one has nothing to fill.
      if (filled_.find("<!--") != std::string::npos) {
        for (std::size_t i = 0; i < tags.size(); ++i) {
          if (filled_.find(tags[i]) == std::string::npos) continue;
          const std::string* value = values.get(i);
          if (value != nullptr) filled_ = replaceAll(filled_, tags[i], *value);
        }
      }
      appendPipeColours(out, filled_);
    }
    out += "\r\n";
  }
}

}  // namespace webtally
