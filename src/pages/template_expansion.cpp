#include "pages/template_expansion.h"

#include <array>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "base/dos_line_reader.h"
#include "base/text_utils.h"
#include "base/version.h"
#include "datetime/date_text.h"
#include "pages/html_text.h"
#include "pages/output_writer.h"
#include "pages/page_records.h"
#include "pages/row_filler.h"
#include "pages/tag_replace.h"

namespace webtally {
namespace {

// The page-wide tags, filled in every line of the page template.
struct PageTagDef {
  std::string_view tag;
  std::string (*value)(const PageInput& input);
};

// The value is escaped here, because the line loop inserts it into the page as it stands.
template <SystemField field>
std::string systemText(const PageInput& input) {
  return encodeHtml(input.system.text(field));
}

template <SystemField field>
std::string systemNumber(const PageInput& input) {
  return intToText(input.system.number(field));
}

// The newest moment of the board's activity as a page's stamp shows one;
// empty where there is none.
std::string asOfText(const PageInput& input) {
  std::string text;
  if (const std::optional<std::int32_t> newest = newestMoment(input)) {
    appendStamp(text, *newest, StampStyle::stamp, input.zoneOffsetHours);
  }
  return text;
}

constexpr std::array<PageTagDef, 14> kPageTags = {{
    {"<!--bbsname-->", systemText<SystemField::bbsName>},
    {"<!--bbsphone-->", systemText<SystemField::bbsPhone>},
    {"<!--sysopname-->", systemText<SystemField::sysopName>},
    {"<!--lastupdate-->", [](const PageInput& input) { return input.today; }},
    {"<!--totalcalls-->", systemNumber<SystemField::totalCalls>},
    {"<!--totalusers-->", systemNumber<SystemField::totalUsers>},
    {"<!--totaltime-->", systemNumber<SystemField::totalTime>},
    {"<!--totalposts-->", systemNumber<SystemField::totalPosts>},
    {"<!--totaldl-->", systemNumber<SystemField::totalDownloads>},
    {"<!--totalul-->", systemNumber<SystemField::totalUploads>},
    {"<!--daysonline-->", systemNumber<SystemField::daysOnline>},
    {"<!--onlinenow-->", [](const PageInput& input) { return intToText(countNodesInUse(input)); }},
    {"<!--lastupdatetime-->", [](const PageInput& input) { return input.updateTime; }},
    {"<!--asof-->", asOfText},
}};

// The page-wide tags' values, each made the first time a line holds its
// tag: a page that shows nobody online never reads the node file.
class PageTags {
 public:
  explicit PageTags(const PageInput& input) : input_(input) {}

  void fill(std::string& line) {
    for (std::size_t i = 0; i < kPageTags.size(); ++i) {
      const std::string_view tag = kPageTags[i].tag;
      if (line.find(tag) == std::string::npos) continue;
      if (!values_[i]) values_[i] = kPageTags[i].value(input_);
      line = replaceAll(line, tag, *values_[i]);
    }
  }

 private:
  const PageInput& input_;
  std::array<std::optional<std::string>, kPageTags.size()> values_;
};

class Expansion {
 public:
  Expansion(const PageInput& input, const PageKind& kind, const PageFiles& files, RecordStream& records,
            ListingSource source)
      : input_(input),
        kind_(kind),
        rowTemplateName_(files.rowTemplate),
        records_(records),
        source_(source),
        pageTags_(input) {}

  void run(const std::string& pageTemplateName, const std::string& pageName) {
    if (kind_.namedLists.make != nullptr) {
      runNamed(pageTemplateName, pageName);
      return;
    }
    auto pageTemplate = input_.fs.openRead(pageTemplateName);
    OutputWriter writer(input_, pageName);
    writer.buffer() += pageHeaderLine();
    writer.buffer() += "\r\n";

    DosLineReader reader(*pageTemplate);
    std::string line;
    do {
      reader.readLine(line);
      pageTags_.fill(line);
      const std::string_view maximumTag = kind_.listedMaximum.tag;
      if (!maximumTag.empty() && line.find(maximumTag) != std::string::npos) {
        line = replaceAll(line, maximumTag, listedMaximum());
      }
      const std::size_t at = line.find(kListTag);
      if (at == std::string::npos) {
        writer.buffer() += line;
      } else {
        writer.buffer().append(line, 0, at);
        listRecords(writer);
        writer.buffer().append(line, at + kListTag.size());
      }
      writer.buffer() += "\r\n";
      writer.maybeFlush();
    } while (!reader.atEnd());

    writer.commit();
  }

 private:
  // A page whose template names its lists: the template is read whole
  // first (it is small), so that one pass over the records serves every
  // list it names.
  void runNamed(const std::string& pageTemplateName, const std::string& pageName) {
    std::vector<std::string> lines = DosLineReader::readAll(*input_.fs.openRead(pageTemplateName));
    const std::unique_ptr<NamedListFiller> lists = kind_.namedLists.make(input_, lines, rowTemplateName_, records_);
    OutputWriter writer(input_, pageName);
    writer.buffer() += pageHeaderLine();
    writer.buffer() += "\r\n";
    for (std::string& line : lines) {
      pageTags_.fill(line);
      lists->fill(line);
      writer.buffer() += line;
      writer.buffer() += "\r\n";
      writer.maybeFlush();
    }
    writer.commit();
  }

  void listRecords(OutputWriter& writer) {
    if (source_ == ListingSource::dataFile && kind_.listing.window != Listing::Window::firstByValue) {
      const std::int64_t first = firstInWindow(kind_.listing, input_.settings, records_.recordCount());
      if (rendersInParallel(input_.rowSharing, records_.recordCount() - first, records_.recordBytes())) {
        listInParallel(writer, first);
        return;
      }
    }
    forEachListed(kind_, input_.settings, *input_.layouts, records_, source_,
                  [&](std::int64_t index, RecordBytes record) { listRecord(writer, index, record); });
  }

  void listRecord(OutputWriter& writer, std::int64_t index, RecordBytes record) {
    rowFiller().fill(record, index, writer.buffer());
    writer.maybeFlush();
  }

  // The same rows as listRecords makes, rendered on worker threads, each
  // with a row filler of its own, and written in order.
  void listInParallel(OutputWriter& writer, std::int64_t first) {
    const std::vector<std::string>& lines = rowLines();
    const TagSettings settings{input_.zoneOffsetHours, input_.today, input_.layouts};
    const auto makeRenderer = [&]() -> RowRenderer {
      auto filler = std::make_shared<RowFiller>(kind_, lines, settings);
      return [filler, &kind = kind_, &layouts = *input_.layouts](std::int64_t index, RecordBytes record,
                                                                 std::string& out) {
        if (kind.listed(layouts, record)) filler->fill(record, index, out);
      };
    };
    // A row is about as long as its template: a tag and its value are
    // about as long as each other.
    std::size_t rowBytes = 0;
    for (const std::string& line : lines) rowBytes += line.size() + 2;
    renderRecords(records_, first, input_.rowSharing, rowBytes, makeRenderer,
                  [&](std::string_view bytes) { writer.write(bytes); });
  }

  // Made on the first line that needs it, by a pass over the listing
  // window ahead of the list: a page template without the tag reads the
  // data file once, as ever.
  const std::string& listedMaximum() {
    if (!listedMaximum_) {
      std::optional<std::int64_t> largest;
      forEachListed(kind_, input_.settings, *input_.layouts, records_, source_, [&](std::int64_t, RecordBytes record) {
        const std::int64_t value = kind_.listedMaximum.value(*input_.layouts, record);
        if (!largest || value > *largest) largest = value;
      });
      listedMaximum_.emplace();
      appendInt(*listedMaximum_, largest.value_or(0));
    }
    return *listedMaximum_;
  }

  // The row template is read when the first record is listed and then kept:
  // every record gets the same lines as if it were read again.
  RowFiller& rowFiller() {
    if (!rowFiller_)
      rowFiller_.emplace(kind_, rowLines(), TagSettings{input_.zoneOffsetHours, input_.today, input_.layouts});
    return *rowFiller_;
  }

  const std::vector<std::string>& rowLines() {
    if (!rowLines_) {
      auto file = input_.fs.openRead(rowTemplateName_);
      rowLines_ = DosLineReader::readAll(*file);
    }
    return *rowLines_;
  }

  const PageInput& input_;
  const PageKind& kind_;
  std::string rowTemplateName_;
  RecordStream& records_;
  ListingSource source_;
  PageTags pageTags_;
  std::optional<std::vector<std::string>> rowLines_;
  std::optional<RowFiller> rowFiller_;
  std::optional<std::string> listedMaximum_;
};

}  // namespace

// Read from the same table that fills the tags, so the two cannot drift apart.
std::vector<std::string_view> pageTagNames() {
  std::vector<std::string_view> names;
  for (const PageTagDef& def : kPageTags) names.push_back(def.tag);
  return names;
}

std::string pageHeaderLine() {
  return std::string("<! generated by Webtally ") + kVersionText + " - https://example.org/webtally>";
}

void expandTemplate(const PageInput& input, const PageKind& kind, const PageFiles& files, RecordStream& records,
                    ListingSource source) {
  Expansion expansion(input, kind, files, records, source);
  expansion.run(files.pageTemplate, files.pageName);
}

void expandTemplate(const PageInput& input, const PageKind& kind, const std::string& prefix, RecordStream& records) {
  expandTemplate(input, kind,
                 PageFiles{input.templatePath + prefix + ".hta", input.templatePath + prefix + ".htt",
                           pageFileName(input, prefix)},
                 records, ListingSource::dataFile);
}

}  // namespace webtally
