#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "bbsdata/bbs_layouts.h"
#include "datetime/date_text.h"
#include "pages/page_kind.h"

namespace webtally {

// What record values depend on besides the record: the zone offset of the
// times, today's date text (for ages) and the layouts of the records.
struct TagSettings {
  int zoneOffsetHours = 0;
  std::string today;
  const BbsLayouts* layouts = &y2kLayouts();
};

// How RowFiller fills a line.
enum class FillMethod {
  // Lines whose every "<!--" starts one of the kind's tags are split into
  // text and tags once, and each record's values are put straight into the
  // gaps; other lines are filled by replacing.
  fastest,
  // Every line is filled by replacing each tag in turn, as replaceAll does.
  // Gives the same bytes as `fastest`, more slowly; tests compare the two.
  replacing,
};

// Fills the row template once for each listed record of one page kind.
class RowFiller {
 public:
  // `rowLines` are the row template's lines, read once for the page.
  RowFiller(const PageKind& kind, std::vector<std::string> rowLines, TagSettings settings,
            FillMethod method = FillMethod::fastest);
  ~RowFiller();
  RowFiller(const RowFiller&) = delete;
  RowFiller& operator=(const RowFiller&) = delete;

  // Appends one filled line, ending in CR LF, per row-template line for the
  // record `record` at index `recordIndex` of its file.
  void fill(RecordBytes record, std::int64_t recordIndex, std::string& out);

 private:
  // A stretch of split text: text copied as it is, then a tag (or none).
  struct Piece {
    std::uint32_t textBegin;
    std::uint32_t textEnd;
    int tag;  // index into the kind's tags; -1 for text alone
  };
  // A row line as read, and how it is filled.
  struct Line {
    std::string text;
    bool split;                 // whether every "<!--" of the line starts a tag
    std::vector<Piece> pieces;  // the split line's pieces
    bool hasBar;                // whether the text holds a "|", which may start a colour code
  };
  // Consecutive split lines without a "|" of their own, joined with their
  // line ends into one text and filled in one go, unless a value of the
  // record brings a "|" (then line by line).
  struct Block {
    std::size_t firstLine;
    std::size_t endLine;
    std::string text;
    std::vector<Piece> pieces;
  };

  // Appends the pieces of `line` (text from `base` on in `into`), or returns
  // false when the line must be filled by replacing.
  static bool splitAtTags(std::string_view line, std::span<const TagDef> tags, std::uint32_t base,
                          std::vector<Piece>& into);

  // Turns the colour codes of a split line's own text into font tags once,
  // where no value can change what they are.
  static void convertFixedCodes(Line& line);

  void fillLine(const Line& line, std::string& out);
  void fillBlock(const Block& block, std::string& out);

  class Values;

  // The kind's row tags, resolved once for the template.
  std::vector<TagDef> tags_;
  std::vector<Line> lines_;
  std::vector<Block> blocks_;
  TagSettings settings_;
  DateTextParts today_;
  RowInput row_;  // the record being filled
  std::unique_ptr<Values> values_;
  std::string filled_;  // the line being filled, kept to reuse its memory
};

}  // namespace webtally
