#include "pages/record_tags.h"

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

// The room a block's buffer keeps past its end, so that copyShort may
// store whole 16-byte chunks.
constexpr std::size_t kSlack = 16;

// Copies `n` bytes with fixed-size moves instead of a call per copy: the
// pieces of a row are short and many. May write up to kSlack bytes past
// to + n (reads stay within from..from + n).
inline void copyShort(char* to, const char* from, std::size_t n) {
  if (n >= 16) {
    std::size_t i = 0;
    for (; i + 16 <= n; i += 16) std::memcpy(to + i, from + i, 16);
    if (i < n) std::memcpy(to + n - 16, from + n - 16, 16);
  } else if (n >= 8) {
    std::memcpy(to, from, 8);
    std::memcpy(to + n - 8, from + n - 8, 8);
  } else if (n >= 4) {
    std::memcpy(to, from, 4);
    std::memcpy(to + n - 4, from + n - 4, 4);
  } else {
    for (std::size_t i = 0; i < n; ++i) to[i] = from[i];
  }
}

}  // namespace

// The values of one record's tags, worked out together when the record is
// filled: only the tags the row template holds, each once, however many
// lines use it. The texts keep their memory from record to record.
class RowFiller::Values {
 public:
  Values(const PageKind& kind, const TagSettings& settings, std::vector<std::size_t> used)
      : tags_(kind.tags),
        today_(readDateText(settings.today)),
        row_{{}, 0, *settings.layouts, settings.zoneOffsetHours, today_},
        used_(std::move(used)),
        texts_(tags_.size()),
        present_(tags_.size(), 0),
        bar_(tags_.size(), 0) {}

  void compute(RecordBytes record, std::int64_t recordIndex) {
    row_.record = record;
    row_.index = recordIndex;
    for (std::size_t i : used_) {
      std::string& text = texts_[i];
      text.clear();
      const bool present = tags_[i].value(row_, text);
      present_[i] = present ? 1 : 0;
      bar_[i] = present && text.find('|') != std::string::npos ? 1 : 0;
    }
  }

  // The value of tag `index`, or nullptr when the tag is to stay in the
  // line (a node's missing age, sex or time).
  const std::string* value(std::size_t index) const { return present_[index] != 0 ? &texts_[index] : nullptr; }

  // What stands in a split line where tag `index` was: its value, or the
  // tag itself when it stays.
  std::string_view shown(std::size_t index) const {
    return present_[index] != 0 ? std::string_view(texts_[index]) : tags_[index].tag;
  }

  // Whether the value of tag `index` holds a "|", which may be part of a
  // colour code once the value is in its line.
  bool hasBar(std::size_t index) const { return bar_[index] != 0; }

 private:
  std::span<const TagDef> tags_;
  DateTextParts today_;
  RowInput row_;
  std::vector<std::size_t> used_;
  std::vector<std::string> texts_;
  std::vector<std::uint8_t> present_;
  std::vector<std::uint8_t> bar_;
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

RowFiller::RowFiller(StatKind kind, std::vector<std::string> rowLines, TagSettings settings, FillMethod method)
    : kind_(pageKind(kind)), settings_(std::move(settings)) {
  const std::span<const TagDef> tags = kind_.tags;
  std::vector<bool> used(tags.size(), false);
  lines_.reserve(rowLines.size());
  for (std::string& text : rowLines) {
    for (std::size_t i = 0; i < tags.size(); ++i) {
      if (text.find(tags[i].tag) != std::string::npos) used[i] = true;
    }
    Line line{std::move(text), false, {}, false};
    line.hasBar = line.text.find('|') != std::string::npos;
    line.split = method == FillMethod::fastest && splitAtTags(line.text, tags, 0, line.pieces);
    lines_.push_back(std::move(line));
  }
  std::vector<std::size_t> usedTags;
  for (std::size_t i = 0; i < tags.size(); ++i) {
    if (used[i]) usedTags.push_back(i);
  }
  values_ = std::make_unique<Values>(kind_, settings_, std::move(usedTags));

  // Every line belongs to one block: a run of joinable lines, or a line of
  // its own that is filled alone.
  for (std::size_t first = 0; first < lines_.size();) {
    Block block{first, first + 1, {}, {}, 0};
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
        block.textBytes += piece.textEnd - piece.textBegin;
      }
    }
    blocks_.push_back(std::move(block));
    first = blocks_.back().endLine;
  }
}

RowFiller::~RowFiller() = default;

void RowFiller::fill(RecordBytes record, std::int64_t recordIndex, std::string& out) {
  values_->compute(record, recordIndex);
  for (const Block& block : blocks_) {
    if (block.pieces.empty()) {
      fillLine(lines_[block.firstLine], out);
    } else {
      fillBlock(block, out);
    }
  }
}

void RowFiller::fillBlock(const Block& block, std::string& out) {
  const Values& values = *values_;
  // The whole block's size is known before a byte is copied: the page
  // grows once, and text and values go in with plain copies.
  std::size_t total = block.textBytes;
  for (const Piece& piece : block.pieces) {
    if (piece.tag < 0) continue;
    const auto tag = static_cast<std::size_t>(piece.tag);
    // A value with a "|" may form a colour code with the text around it:
    // such a record's lines go the way of lines with codes.
    if (values.hasBar(tag)) {
      for (std::size_t i = block.firstLine; i < block.endLine; ++i) fillLine(lines_[i], out);
      return;
    }
    total += values.shown(tag).size();
  }
  // The block is put together in a buffer of its own that only ever grows
  // (so no byte of it is cleared for nothing), then appended whole.
  if (row_.size() < total + kSlack) row_.resize(total + kSlack);
  char* to = row_.data();
  for (const Piece& piece : block.pieces) {
    const std::size_t length = piece.textEnd - piece.textBegin;
    copyShort(to, block.text.data() + piece.textBegin, length);
    to += length;
    if (piece.tag < 0) continue;
    const std::string_view value = values.shown(static_cast<std::size_t>(piece.tag));
    copyShort(to, value.data(), value.size());
    to += value.size();
  }
  out.append(row_.data(), total);
}

void RowFiller::fillLine(const Line& line, std::string& out) {
  const std::span<const TagDef> tags = kind_.tags;
  const Values& values = *values_;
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
