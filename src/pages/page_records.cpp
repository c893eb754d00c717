#include "pages/page_records.h"

#include <utility>

#include "base/process_exit.h"
#include "bbsdata/kept_callers.h"
#include "bbsdata/record_stream.h"
#include "console/colour_writer.h"
#include "console/path_hint.h"
#include "pages/output_writer.h"

namespace webtally {
namespace {

std::vector<std::uint8_t> wholeFile(InputFile& file, const std::string& name) {
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(file.size()));
  if (file.readAt(0, bytes) < bytes.size()) {
    throw ioFailure(dos_error::readError, "read of " + name + " (read past end of file)");
  }
  return bytes;
}

std::string hostName(FileSystem& fs, const std::string& name) { return fs.hostPath(name).value_or(name); }

// Renames a damaged kept file to the first free name of
// "webtally-callers.dat.bad", ".bad2", ...; the name it got, or nothing.
std::optional<std::string> setAside(const PageInput& input) {
  for (int attempt = 1; attempt < 100; ++attempt) {
    const std::string name =
        std::string(kKeptCallersFileName) + ".bad" + (attempt == 1 ? std::string() : std::to_string(attempt));
    if (input.fs.fileExists(name) || input.fs.directoryExists(name)) continue;
    try {
      input.fs.renameFile(kKeptCallersFileName, name);
      return name;
    } catch (const ProcessExit& failure) {
      writeProblem(input.problemConsole(),
                   ConsoleText("`@can't set aside the damaged ").host(hostName(input.fs, kKeptCallersFileName)),
                   ConsoleText("`7")
                       .literal(failure.text())
                       .coloured(": it is kept as it is, and today's callers "
                                 "are listed alone"));
      return std::nullopt;
    }
  }
  return std::nullopt;
}

// Writes the merged calls over the kept file, as a page is written.
void saveKeptCallers(const PageInput& input, const std::vector<std::uint8_t>& records) {
  try {
    OutputWriter out(input, kKeptCallersFileName);
    out.write(std::string_view(reinterpret_cast<const char*>(records.data()), records.size()));
    out.commit();
  } catch (const ProcessExit& failure) {
    writeProblem(
        input.problemConsole(),
        ConsoleText("`@can't keep the last callers in ").host(hostName(input.fs, kKeptCallersFileName)),
        ConsoleText("`7")
            .literal(failure.text())
            .coloured(": the page lists them, but once the BBS empties LASTON.DAT only the callers after it are "
                      "listed; let webtally write in the directory of webtally.cfg"));
  }
}

std::vector<std::uint8_t> keptAndToday(const PageInput& input, const PageData& data, KeptStep step) {
  const LastCallerLayout& layout = data.layouts.lastCallers;
  std::vector<std::uint8_t> today;
  if (!data.fileName.empty()) today = wholeFile(*input.fs.openRead(data.fileName), data.fileName);
  today.resize(today.size() - today.size() % layout.size);

  KeptCallers kept = readKeptCallers(input.fs, layout);
  bool writable = true;
  if (!kept.damage.empty() && step == KeptStep::mergeAndSave) {
    const std::optional<std::string> asideAs = setAside(input);
    writable = asideAs.has_value();
    if (asideAs) {
      writeProblem(
          input.problemConsole(),
          ConsoleText("`$warning: ")
              .host(hostName(input.fs, kKeptCallersFileName))
              .coloured(" is damaged (")
              .literal(kept.damage)
              .coloured(")`7"),
          ConsoleText("`7set aside as ").host(hostName(input.fs, *asideAs)).coloured(" and made anew from LASTON.DAT"));
    }
  }
  std::vector<std::uint8_t> merged =
      mergeCallers(kept.records, today, layout, keptCallersLimit(input.settings.lastCallersLength()));
  if (step == KeptStep::mergeAndSave && writable) saveKeptCallers(input, merged);
  return merged;
}

}  // namespace

KeptCallers readKeptCallers(FileSystem& fs, const LastCallerLayout& layout) {
  KeptCallers kept;
  if (!fs.fileExists(kKeptCallersFileName)) return kept;
  kept.present = true;
  try {
    std::vector<std::uint8_t> bytes = wholeFile(*fs.openRead(kKeptCallersFileName), kKeptCallersFileName);
    if (layout.size == 0 || bytes.size() % layout.size != 0) {
      kept.damage = std::to_string(bytes.size()) + " bytes, not whole records of " + std::to_string(layout.size);
    } else if (!keptCallersMakeSense(bytes, layout)) {
      kept.damage = "a record that is no call";
    } else {
      kept.records = std::move(bytes);
    }
  } catch (const ProcessExit& failure) {
    kept.damage = failure.text();
  }
  return kept;
}

std::vector<std::uint8_t> mergeKeptCallers(const PageInput& input, const PageData& data, KeptStep step) {
  return keptAndToday(input, data, step);
}

std::unique_ptr<InputFile> openPageRecords(const PageInput& input, const PageKind& kind, PageData& data,
                                           KeptStep step) {
  if (step != KeptStep::none) return std::make_unique<BytesInputFile>(mergeKeptCallers(input, data, step));
  if (data.fileName.empty()) return std::make_unique<BytesInputFile>();
  auto file = input.fs.openRead(data.fileName);
  if (data.source == ListingSource::dataFile && kind.fitToFile != nullptr) kind.fitToFile(data.layouts, file->size());
  return file;
}

bool forEachPageRecord(const PageInput& input, const PageKind& kind, const PageRecordVisit& visit, bool saveKept) {
  PageData data = findPageData(input, kind);
  KeptStep step = keptStepOf(input, kind);
  if (!saveKept && step == KeptStep::mergeAndSave) step = KeptStep::merge;
  if (data.fileName.empty() && step == KeptStep::none) return false;
  const std::unique_ptr<InputFile> file = openPageRecords(input, kind, data, step);
  RecordStream records(*file, kind.recordSize(data.layouts), data.fileName);
  forEachListed(kind, input.settings, data.layouts, records, data.source,
                [&](std::int64_t index, RecordBytes record) { visit(index, record, data.layouts); });
  return true;
}

std::size_t countNodesInUse(const PageInput& input) {
  std::size_t inUse = 0;
  forEachPageRecord(input, kNodesPage, [&](std::int64_t, RecordBytes record, const BbsLayouts& layouts) {
    if (NodeView(record, layouts.nodes).number(NodeField::nodeUser) != 0) ++inUse;
  });
  return inUse;
}

std::optional<std::int32_t> newestMoment(const PageInput& input) {
  std::int32_t newest = 0;
  const auto consider = [&](std::int64_t t) {
    if (t > newest) newest = static_cast<std::int32_t>(t);
  };
  // Looked at only: the pages and the feed merge the kept callers.
  forEachPageRecord(
      input, kLastCallersPage,
      [&](std::int64_t, RecordBytes record, const BbsLayouts& layouts) {
        const LastCallerView call(record, layouts.lastCallers);
        consider(call.number(LastCallerField::logonTime));
        consider(call.number(LastCallerField::logoffTime));
      },
      false);
  forEachPageRecord(
      input, kNodesPage,
      [&](std::int64_t, RecordBytes record, const BbsLayouts& layouts) {
        const NodeView node(record, layouts.nodes);
        if (node.number(NodeField::nodeUser) != 0) consider(node.number(NodeField::logonTime));
      },
      false);
  if (newest == 0) return std::nullopt;
  return newest;
}

}  // namespace webtally
