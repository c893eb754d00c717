#include "pages/record_tags.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>

#include "base/text_utils.h"
#include "datetime/date_text.h"
#include "pages/html_text.h"
#include "pages/tag_replace.h"

namespace webtally {

// The values of one record's tags. Each value is worked out when a line
// first needs it and kept for the record's other lines (most templates use
// only some of the tags); the texts keep their memory from record to
// record.
class RowFiller::Values {
 public:
  Values(const PageKind& kind, const TagSettings& settings)
      : tags_(kind.tags),
        settings_(settings),
        today_(readDateText(settings.today)),
        row_{{}, 0, *settings.layouts, settings.zoneOffsetHours, today_, scratch_},
        state_(tags_.size(), State::unknown),
        texts_(tags_.size()) {}

  void start(RecordBytes record, std::int64_t recordIndex) {
    row_.record = record;
    row_.index = recordIndex;
    std::fill(state_.begin(), state_.end(), State::unknown);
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
    if (!tags_[index].value(row_, text)) {
      state_[index] = State::absent;
    } else {
      // Values are short: a plain loop beats a call to memchr.
      const bool bar = std::find(text.begin(), text.end(), '|') != text.end();
      state_[index] = bar ? State::withBar : State::plain;
    }
  }

  std::span<const TagDef> tags_;
  const TagSettings& settings_;
  DateTextParts today_;
  std::string scratch_;
  RowInput row_;
  std::vector<State> state_;
  std::vector<std::string> texts_;
};

// Splits `line` at its tags when that gives the same result as replacing
// the kind's tags one after another. It does when every "<!--" in the line
// starts one of the tags: values never hold "<" (text values are HTML
// text, the others numbers, dates and fixed words), so no replacement can
// make a new tag out of the text around it,
// and no tag can match where another stands, because no tag's name holds
// "-" or ">" (so none is the start of another). Anything else, an HTML
// comment or a tag of another page, say, leaves the line to replacing.
std::vector<RowFiller::Piece> RowFiller::splitAtTags(std::string_view line, std::span<const TagDef> tags) {
  constexpr std::string_view kOpen = "<!--";
  std::vector<Piece> pieces;
  std::size_t textBegin = 0;
  std::size_t at = line.find(kOpen);
  while (at != std::string_view::npos) {
    int found = -1;
    for (std::size_t i = 0; i < tags.size(); ++i) {
      if (line.compare(at, tags[i].tag.size(), tags[i].tag) == 0) {
        found = static_cast<int>(i);
        break;
      }
    }
    if (found < 0) return {};
    pieces.push_back({textBegin, at, found});
    textBegin = at + tags[static_cast<std::size_t>(found)].tag.size();
    at = line.find(kOpen, textBegin);
  }
  pieces.push_back({textBegin, line.size(), -1});
  return pieces;
}

RowFiller::RowFiller(StatKind kind, std::vector<std::string> rowLines, TagSettings settings, FillMethod method)
    : kind_(pageKind(kind)), settings_(std::move(settings)), values_(std::make_unique<Values>(kind_, settings_)) {
  lines_.reserve(rowLines.size());
  for (std::string& text : rowLines) {
    Line line{std::move(text), {}, false};
    line.hasBar = line.text.find('|') != std::string::npos;
    if (method == FillMethod::fastest) line.pieces = splitAtTags(line.text, kind_.tags);
    lines_.push_back(std::move(line));
  }
}

RowFiller::~RowFiller() = default;

void RowFiller::fill(RecordBytes record, std::int64_t recordIndex, std::string& out) {
  const std::span<const TagDef> tags = kind_.tags;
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
        to.append(value != nullptr ? std::string_view(*value) : tags[static_cast<std::size_t>(piece.tag)].tag);
      }
      if (colourCodes) appendPipeColours(out, filled_);
    } else {
      filled_ = line.text;
      // Every tag starts with "<!--": a line without one has nothing to fill.
      if (filled_.find("<!--") != std::string::npos) {
        for (std::size_t i = 0; i < tags.size(); ++i) {
          if (filled_.find(tags[i].tag) == std::string::npos) continue;
          const std::string* value = values.get(i);
          if (value != nullptr) filled_ = replaceAll(filled_, tags[i].tag, *value);
        }
      }
      appendPipeColours(out, filled_);
    }
    out += "\r\n";
  }
}

}  // namespace webtally
