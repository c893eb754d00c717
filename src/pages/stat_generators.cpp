#include "pages/stat_generators.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/fatal.h"
#include "bbsdata/record_stream.h"
#include "bbsdata/settings_record.h"
#include "console/colour_writer.h"
#include "console/path_hint.h"
#include "pages/template_expansion.h"

namespace webtally {
namespace {

std::string dataDirectoryOf(const PageInput& input, const PageKind& kind) {
  return kind.directory == DataDirectory::nodes ? input.system.nodeDataPath() : input.system.dataPath();
}

// Every file a run may read, by the name it is read under: the settings,
// the system record, and each kind's data files and templates.
std::vector<std::string> runInputNames(const PageInput& input) {
  std::vector<std::string> names = {kSettingsFileName, input.settings.systemFileName()};
  for (const PageKind* kind : pageKinds()) {
    const std::string directory = dataDirectoryOf(input, *kind);
    names.push_back(directory + std::string(kind->fileName));
    if (!kind->linked.fileName.empty()) names.push_back(directory + std::string(kind->linked.fileName));
    const std::string templateBase = input.templatePath + input.settings.text(kind->prefixField);
    names.push_back(templateBase + ".hta");
    names.push_back(templateBase + ".htt");
  }
  names.push_back(input.templatePath + std::string(kIndexPrefix) + ".hta");
  names.push_back(input.templatePath + std::string(kIndexPrefix) + ".htt");
  return names;
}

// Ends the run before a page replaces a file the run reads. The names
// differ, but a link, or a system that takes two names for one, can still
// lead both to one file, and a BBS file or a template lost to a page is
// not given back by the next run.
void refuseToReplaceAnInput(const PageInput& input, const std::string& pageName) {
  const std::optional<FileIdentity> page = input.fs.identity(pageName);
  if (!page) return;
  for (const std::string& name : runInputNames(input)) {
    if (input.fs.identity(name) == page)
      fatalError("won't write " + pageName + ": it is the same file as " + name + "!");
  }
}

}  // namespace

PageData findPageData(const PageInput& input, const PageKind& kind) {
  PageData data{dataDirectoryOf(input, kind), {}, Listing::inOrder, input.layouts};
  const std::string dataFile = data.directory + std::string(kind.fileName);
  if (input.fs.fileExists(dataFile)) {
    data.fileName = dataFile;
    return data;
  }
  const std::string linkedFile = data.directory + std::string(kind.linked.fileName);
  if (!kind.linked.fileName.empty() && kind.linked.adopt(data.layouts) && input.fs.fileExists(linkedFile)) {
    data.fileName = linkedFile;
    data.listing = Listing::linked;
    return data;
  }
  data.layouts = input.layouts;
  return data;
}

void fitPageData(const PageKind& kind, PageData& data, std::uint64_t fileSize) {
  if (data.listing == Listing::inOrder && kind.fitToFile != nullptr) kind.fitToFile(data.layouts, fileSize);
}

bool forEachPageRecord(const PageInput& input, const PageKind& kind, const PageRecordVisit& visit) {
  PageData data = findPageData(input, kind);
  if (data.fileName.empty()) return false;
  auto file = input.fs.openRead(data.fileName);
  fitPageData(kind, data, file->size());
  RecordStream records(*file, kind.recordSize(data.layouts), data.fileName);
  forEachListed(kind, input.settings, data.layouts, records, data.listing,
                [&](std::int64_t index, RecordBytes record) { visit(index, record, data.layouts); });
  return true;
}

// Paths and prefixes come from the settings and the system record, so they
// go to the console as literal pieces: a "`4" or a carriage return in one
// is shown, not obeyed.
void generatePage(const PageInput& input, const PageKind& kind) {
  writeColoured(input.console, std::string(kind.progressText), 0);

  PageData data = findPageData(input, kind);
  if (data.fileName.empty()) {
    const ConsoleText hint = pathHint(input.fs, data.directory + std::string(kind.fileName), "looked for ",
                                      ": check the data directories in Renegade's own configuration");
    if (kind.skipText.empty()) fatalError(std::string(kind.missingFatal), hint);
    writeProblem(input.problemConsole(), ConsoleText("`@can't find ").literal(data.directory).coloured(kind.skipText),
                 hint);
    return;
  }
  if (data.listing == Listing::linked) {
    writeColoured(input.console, ConsoleText("`7from ").literal(data.directory).coloured(kind.linked.readingText), 0);
  }

  const std::string prefix = input.settings.text(kind.prefixField);
  const std::string templateBase = input.templatePath + prefix;
  for (const char* extension : {".hta", ".htt"}) {
    const std::string name = templateBase + extension;
    if (input.fs.fileExists(name)) continue;
    fatalError("can't find ", name, "!",
               pathHint(input.fs, name, "looked for ",
                        ": put the template there, or set the template directory or prefix in webtally.cfg "
                        "(webtally config)"));
  }

  refuseToReplaceAnInput(input, pageFileName(input, prefix));

  auto file = input.fs.openRead(data.fileName);
  fitPageData(kind, data, file->size());
  const PageInput fitted{input.console,  input.fs,        input.settings,        input.system,
                         data.layouts,   input.today,     input.zoneOffsetHours, input.templatePath,
                         input.problems, input.updateTime};
  RecordStream records(*file, kind.recordSize(data.layouts), data.fileName);
  expandTemplate(fitted, kind, prefix, records, data.listing);
  writeColoured(input.console, "`0done.", 1);
}

namespace {

// A data file of no records, for an index page that lists none.
class NoRecords : public InputFile {
 public:
  std::uint64_t size() override { return 0; }
  std::size_t readAt(std::uint64_t, std::span<std::uint8_t>) override { return 0; }
};

}  // namespace

std::size_t countNodesInUse(const PageInput& input) {
  std::size_t inUse = 0;
  forEachPageRecord(input, kNodesPage, [&](std::int64_t, RecordBytes record, const BbsLayouts& layouts) {
    if (NodeView(record, layouts.nodes).number(NodeField::nodeUser) != 0) ++inUse;
  });
  return inUse;
}

void generateIndexPage(const PageInput& input) {
  const std::string prefix(kIndexPrefix);
  const std::string templateBase = input.templatePath + prefix;
  if (!input.fs.fileExists(templateBase + ".hta")) return;
  writeColoured(input.console, "`%generating index page... ", 0);
  refuseToReplaceAnInput(input, pageFileName(input, prefix));

  // The list is the last callers, from the file their own page reads.
  const PageKind& kind = kLastCallersPage;
  PageData data = findPageData(input, kind);
  if (!input.fs.fileExists(templateBase + ".htt")) data.fileName.clear();
  NoRecords none;
  const std::unique_ptr<InputFile> file = data.fileName.empty() ? nullptr : input.fs.openRead(data.fileName);
  InputFile& source = file ? *file : none;
  fitPageData(kind, data, source.size());
  const PageInput fitted{input.console,  input.fs,        input.settings,        input.system,
                         data.layouts,   input.today,     input.zoneOffsetHours, input.templatePath,
                         input.problems, input.updateTime};
  RecordStream records(source, kind.recordSize(data.layouts), data.fileName);
  expandTemplate(fitted, kind, prefix, records, data.listing);
  writeColoured(input.console, "`0done.", 1);
}

}  // namespace webtally
