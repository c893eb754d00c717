#include "pages/row_filler.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "base/text_utils.h"
#include "datetime/date_text.h"
#include "pages/html_text.h"
#include "pages/tag_replace.h"

namespace webtally {
namespace {

constexpr std::string_view kOpen = "<!--";
constexpr std::string_view kLineEnd = "\r\n";

}  // namespace

// The values of one record's tags for the lines filled one by one. Each
// value is worked out when a line first needs it and kept for the record's
// other lines; the texts keep their memory from record to record.
class RowFiller::Values {
 public:
  Values(std::span<const TagDef> tags, const RowInput& row)
      : tags_(tags), row_(row), texts_(tags_.size()), state_(tags_.size(), State::unknown) {}

  // Forgets the values of the previous record (when there are any: most
  // records are filled without them).
  void start() {
    if (!used_) return;
    std::fill(state_.begin(), state_.end(), State::unknown);
    used_ = false;
  }

  // The value of tag `index`, or nullptr when the tag is to stay in the
  // line (a node's missing age, sex or time).
  const std::string* value(std::size_t index) {
    known(index);
    return state_[index] == State::absent ? nullptr : &texts_[index];
  }

  // What stands in a split line where tag `index` was: its value, or the
  // tag itself when it stays.
  std::string_view shown(std::size_t index) {
    const std::string* text = value(index);
    return text != nullptr ? std::string_view(*text) : tags_[index].tag;
  }

  // Whether the value of tag `index` holds a "|", which may be part of a
  // colour code once the value is in its line.
  bool hasBar(std::size_t index) {
    known(index);
    return state_[index] == State::withPipe;
  }

 private:
  enum class State : std::uint8_t { unknown, plain, withPipe, absent };

  void known(std::size_t index) {
    if (state_[index] != State::unknown) return;
    used_ = true;
    std::string& text = texts_[index];
    text.clear();
    switch (tags_[index].value(row_, text)) {
      case Filled::absent:
        state_[index] = State::absent;
        break;
      case Filled::plain:
        state_[index] = State::plain;
        break;
      case Filled::withPipe:
        state_[index] = State::withPipe;
        break;
    }
  }

  std::span<const TagDef> tags_;
  const RowInput& row_;
  std::vector<std::string> texts_;
  std::vector<State> state_;
  bool used_ = false;
};

// Splits `line` at its tags when that gives the same result as replacing
// the kind's tags one after another. It does when every "<!--" in the line
// starts one of the tags: values never hold "<" (text values are HTML
// text, the others numbers, dates and fixed words), so no replacement can
// make a new tag out of the text around it,
// and no tag can match where another stands, because no tag's name holds
// "-" or ">" (so none is the start of another). Anything else, an HTML
// comment or a tag of another page, say, leaves the line to replacing.
bool RowFiller::splitAtTags(std::string_view line, std::span<const TagDef> tags, std::uint32_t base,
                            std::vector<Piece>& into) {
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
    if (found < 0) return false;
    pieces.push_back({static_cast<std::uint32_t>(base + textBegin), static_cast<std::uint32_t>(base + at), found});
    textBegin = at + tags[static_cast<std::size_t>(found)].tag.size();
    at = line.find(kOpen, textBegin);
  }
  pieces.push_back({static_cast<std::uint32_t>(base + textBegin), static_cast<std::uint32_t>(base + line.size()), -1});
  into.insert(into.end(), pieces.begin(), pieces.end());
  return true;
}

// A "|" of a split line's text whose two bytes after it are the text's
// own is a code or not whatever the values: the codes there are turned
// into font tags once, instead of for every record, and a line left
// without a "|" takes the plain way. A "|" right before a value, which
// the value may make a code ("|1" and an age of 5), is left as it is, and
// with it the line's colour-code pass. What is made holds no "<!--" and
// no "|" that was not there, and a "|" left meets the same bytes after it
// as before (a font tag neither makes nor breaks a code), so the pass
// gives what it gave for the line as read, values with a "|" included.
void RowFiller::convertFixedCodes(Line& line) {
  // The tags stay in the text between the pieces, as they were.
  std::string converted;
  converted.reserve(line.text.size());
  std::size_t tagBegin = 0;
  for (Piece& piece : line.pieces) {
    converted.append(line.text, tagBegin, piece.textBegin - tagBegin);
    const std::string_view text(line.text.data() + piece.textBegin, piece.textEnd - piece.textBegin);
    tagBegin = piece.textEnd;
    piece.textBegin = static_cast<std::uint32_t>(converted.size());
    appendPipeColours(converted, text);
    piece.textEnd = static_cast<std::uint32_t>(converted.size());
  }
  line.text = std::move(converted);
  line.hasBar = line.text.find('|') != std::string::npos;
}

RowFiller::RowFiller(const PageKind& kind, std::vector<std::string> rowLines, TagSettings settings, FillMethod method)
    : tags_(rowTags(kind)),
      settings_(std::move(settings)),
      today_(readDateText(settings_.today)),
      row_{{}, 0, *settings_.layouts, settings_.zoneOffsetHours, today_} {
  const std::span<const TagDef> tags = tags_;
  lines_.reserve(rowLines.size());
  for (std::string& text : rowLines) {
    Line line{std::move(text), false, {}, false};
    line.hasBar = line.text.find('|') != std::string::npos;
    line.split = method == FillMethod::fastest && splitAtTags(line.text, tags, 0, line.pieces);
    if (line.split && line.hasBar) convertFixedCodes(line);
    lines_.push_back(std::move(line));
  }
  values_ = std::make_unique<Values>(tags_, row_);

  // Every line belongs to one block: a run of joinable lines, or a line of
  // its own that is filled alone.
  for (std::size_t first = 0; first < lines_.size();) {
    Block block{first, first + 1, {}, {}};
    const auto joinable = [](const Line& line) { return line.split && !line.hasBar; };
    if (joinable(lines_[first])) {
      while (block.endLine < lines_.size() && joinable(lines_[block.endLine])) ++block.endLine;
      std::vector<Piece> pieces;
      for (std::size_t i = first; i < block.endLine; ++i) {
        const auto base = static_cast<std::uint32_t>(block.text.size());
        splitAtTags(lines_[i].text, tags, base, pieces);
        block.text += lines_[i].text;
        block.text += kLineEnd;
        // The line's last piece takes its line end; a text-only piece
        // merges with the text that follows it.
        pieces.back().textEnd += static_cast<std::uint32_t>(kLineEnd.size());
      }
      for (const Piece& piece : pieces) {
        if (!block.pieces.empty() && block.pieces.back().tag < 0) {
          // A text-only piece ends a line, with its line end; the next
          // line's first piece starts right after it in `text`, so the two
          // are one stretch of text.
          block.pieces.back().textEnd = piece.textEnd;
          block.pieces.back().tag = piece.tag;
        } else {
          block.pieces.push_back(piece);
        }
      }
    }
    blocks_.push_back(std::move(block));
    first = blocks_.back().endLine;
  }
}

RowFiller::~RowFiller() = default;

void RowFiller::fill(RecordBytes record, std::int64_t recordIndex, std::string& out) {
  row_.record = record;
  row_.index = recordIndex;
  values_->start();
  for (const Block& block : blocks_) {
    if (block.pieces.empty()) {
      fillLine(lines_[block.firstLine], out);
    } else {
      fillBlock(block, out);
    }
  }
}

void RowFiller::fillBlock(const Block& block, std::string& out) {
  const std::size_t start = out.size();
  for (const Piece& piece : block.pieces) {
    out.append(block.text.data() + piece.textBegin, piece.textEnd - piece.textBegin);
    if (piece.tag < 0) continue;
    // Values go straight onto the page.
    const TagDef& tag = tags_[static_cast<std::size_t>(piece.tag)];
    const Filled filled = tag.value(row_, out);
    if (filled == Filled::absent) {
      out.append(tag.tag);
    } else if (filled == Filled::withPipe) {
      // A value with a "|" may form a colour code with the text around it:
      // the record's lines go the way of lines with codes instead.
      out.resize(start);
      for (std::size_t i = block.firstLine; i < block.endLine; ++i) fillLine(lines_[i], out);
      return;
    }
  }
}

void RowFiller::fillLine(const Line& line, std::string& out) {
  const std::span<const TagDef> tags = tags_;
  Values& values = *values_;
  if (line.split) {
    // Colour codes are turned into font tags only when a "|" is there to
    // start one; then the line is put together first, as a code may span
    // text and value.
    bool colourCodes = line.hasBar;
    for (const Piece& piece : line.pieces) {
      if (piece.tag >= 0 && values.hasBar(static_cast<std::size_t>(piece.tag))) colourCodes = true;
    }
    std::string& to = colourCodes ? filled_ : out;
    if (colourCodes) filled_.clear();
    for (const Piece& piece : line.pieces) {
      to.append(line.text, piece.textBegin, piece.textEnd - piece.textBegin);
      if (piece.tag >= 0) to.append(values.shown(static_cast<std::size_t>(piece.tag)));
    }
    if (colourCodes) appendPipeColours(out, filled_);
  } else {
    filled_ = line.text;
    // Every tag starts with "<!--": a line without one has nothing to fill.
    if (filled_.find(kOpen) != std::string::npos) {
      for (std::size_t i = 0; i < tags.size(); ++i) {
        if (filled_.find(tags[i].tag) == std::string::npos) continue;
        const std::string* value = values.value(i);
        if (value != nullptr) filled_ = replaceAll(filled_, tags[i].tag, *value);
      }
    }
    appendPipeColours(out, filled_);
  }
  out += kLineEnd;
}

}  // namespace webtally
