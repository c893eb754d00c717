#include "pages/template_expansion.h"

#include <array>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "bbsdata/data_records.h"
#include "base/text_utils.h"
#include "datetime/date_text.h"
#include "datetime/time_zone.h"
#include "pages/html_text.h"
#include "pages/record_tags.h"
#include "pages/tag_replace.h"
#include "base/dos_line_reader.h"

namespace webtally {
namespace {

constexpr std::string_view kListTag = "<!--liststats-->";
// Large enough that writing costs few system calls, small enough to keep
// the program's memory flat whatever the size of the page.
constexpr std::size_t kFlushBytes = 1 << 20;

// Collects page bytes and hands them to the file in large blocks.
class PageWriter {
 public:
  explicit PageWriter(OutputFile& file) : file_(file) { buffer_.reserve(kFlushBytes * 2); }
  std::string& buffer() { return buffer_; }
  void maybeFlush() {
    if (buffer_.size() >= kFlushBytes) flush();
  }
  void flush() {
    if (!buffer_.empty()) file_.write(buffer_);
    buffer_.clear();
  }

 private:
  OutputFile& file_;
  std::string buffer_;
};

using PageTags = std::vector<std::pair<std::string_view, std::string>>;

PageTags pageTags(const RunContext& ctx, const std::string& today) {
  const SystemRecord& sys = ctx.system;
  return {
      {"<!--bbsname-->", encodeHtml(sys.bbsName())},
      {"<!--bbsphone-->", encodeHtml(sys.bbsPhone())},
      {"<!--sysopname-->", encodeHtml(sys.sysopName())},
      {"<!--lastupdate-->", today},
      {"<!--totalcalls-->", intToText(sys.totalCalls())},
      {"<!--totalusers-->", intToText(sys.totalUsers())},
      {"<!--totaltime-->", intToText(sys.totalTime())},
      {"<!--totalposts-->", intToText(sys.totalPosts())},
      {"<!--totaldl-->", intToText(sys.totalDownloads())},
      {"<!--totalul-->", intToText(sys.totalUploads())},
      {"<!--daysonline-->", intToText(sys.daysOnline())},
  };
}

// The index of the first record a kind looks at: users skip the sysop's
// record 0, last callers and history look at the last N records only.
std::int64_t firstIndexOf(StatKind kind, const SettingsRecord& settings, std::int64_t count) {
  auto lastOnes = [count](std::int16_t length) {
    const std::int64_t first = count - length;
    return first < 0 ? std::int64_t{0} : first;
  };
  switch (kind) {
    case StatKind::users:
      return 1;
    case StatKind::lastCall:
      return lastOnes(settings.lastCallersLength());
    case StatKind::history:
      return lastOnes(settings.dailyStatsLength());
    case StatKind::bbsList:
    case StatKind::nodeList:
      break;
  }
  return 0;
}

// Whether a record inside the window is listed.
bool isListed(StatKind kind, RecordBytes record) {
  switch (kind) {
    case StatKind::users:
      return !UserRecord{record}.deleted();
    case StatKind::lastCall:
      return !LastCallerRecord{record}.hidden();
    case StatKind::nodeList:
      return !NodeRecord{record}.invisible();
    case StatKind::bbsList:
    case StatKind::history:
      break;
  }
  return true;
}

class Expansion {
 public:
  Expansion(RunContext& ctx, StatKind kind, const std::string& prefix, RecordStream& records)
      : ctx_(ctx),
        kind_(kind),
        rowTemplateName_(ctx.workingTemplatePath + prefix + ".htt"),
        records_(records),
        today_(todayText(ctx.clock.today())),
        pageTags_(pageTags(ctx, today_)) {}

  void run(const std::string& pageTemplateName, const std::string& pageName) {
    auto pageTemplate = ctx_.fs.openRead(pageTemplateName);
    auto page = ctx_.fs.createReplacing(pageName);
    PageWriter writer(*page);
    writer.buffer() += kPageHeaderLine;
    writer.buffer() += "\r\n";

    DosLineReader reader(*pageTemplate);
    std::string line;
    do {
      reader.readLine(line);
      for (const auto& [tag, value] : pageTags_) {
        if (line.find(tag) != std::string::npos) line = replaceAll(line, tag, value);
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

    writer.flush();
    page->commit();
  }

 private:
  void listRecords(PageWriter& writer) {
    const std::int64_t count = records_.recordCount();
    for (std::int64_t index = firstIndexOf(kind_, ctx_.settings, count); index < count; ++index) {
      const RecordBytes record = records_.record(index);
      if (!isListed(kind_, record)) continue;
      rowFiller().fill(record, index, writer.buffer());
      writer.maybeFlush();
    }
  }

  // The row template is read when the first record is listed and then kept:
  // every record gets the same lines as if it were read again.
  RowFiller& rowFiller() {
    if (!rowFiller_) {
      auto file = ctx_.fs.openRead(rowTemplateName_);
      rowFiller_.emplace(kind_, DosLineReader::readAll(*file),
                         TagSettings{zoneOffsetHours(ctx_.env), today_});
    }
    return *rowFiller_;
  }

  RunContext& ctx_;
  StatKind kind_;
  std::string rowTemplateName_;
  RecordStream& records_;
  std::string today_;
  PageTags pageTags_;
  std::optional<RowFiller> rowFiller_;
};

}  // namespace

void expandTemplate(RunContext& ctx, StatKind kind, const std::string& prefix, RecordStream& records) {
  Expansion expansion(ctx, kind, prefix, records);
  expansion.run(ctx.workingTemplatePath + prefix + ".hta", ctx.settings.outputPath() + prefix + ".htm");
}

}  // namespace webtally
