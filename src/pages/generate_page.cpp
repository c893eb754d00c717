#include "pages/generate_page.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/dos_path.h"
#include "base/fatal.h"
#include "bbsdata/board_directory.h"
#include "bbsdata/kept_callers.h"
#include "bbsdata/record_stream.h"
#include "bbsdata/settings_record.h"
#include "console/colour_writer.h"
#include "console/path_hint.h"
#include "pages/page_records.h"
#include "pages/template_expansion.h"

namespace webtally {
namespace {

// Where the kind's directory was found, or nothing when the run did not
// look (it is used as stored).
const BoardDirectory* boardDirectoryOf(const PageInput& input, const PageKind& kind) {
  if (input.directories == nullptr) return nullptr;
  return kind.directory == DataDirectory::nodes ? &input.directories->nodes : &input.directories->data;
}

std::string dataDirectoryOf(const PageInput& input, const PageKind& kind) {
  if (const BoardDirectory* found = boardDirectoryOf(input, kind)) return found->name;
  return kind.directory == DataDirectory::nodes ? input.system.nodeDataPath() : input.system.dataPath();
}

// The hint for a data file that is not there: where it was looked for, and
// what would lead there. A directory RENEGADE.DAT names with a drive letter
// is the board's DOS directory, which the board needs as it is: what leads
// there from this machine is the drive's mapping.
ConsoleText missingFileHint(const PageInput& input, const PageKind& kind, const std::string& directory) {
  const BoardDirectory* found = boardDirectoryOf(input, kind);
  if (found != nullptr && found->how == FoundHow::nowhere) {
    const std::string systemDirectory = input.fs.hostPath(input.settings.renegadePath()).value_or("");
    return ConsoleText("`7the directory ")
        .literal(found->stored)
        .coloured(" was ")
        .literal(foundText(*found, systemDirectory));
  }
  const std::string stored = found != nullptr ? found->stored : directory;
  std::string after = ": copy the board's file there";
  if (found != nullptr && found->how == FoundHow::belowSystemDirectory) {
    after = " (" + stored + " found below RENEGADE.DAT's directory): copy the board's file there";
  } else if (hasDriveLetter(stored)) {
    const std::string drive(1, static_cast<char>(stored[0] & ~0x20));
    after = ": if the board's drive " + drive + ": is elsewhere, set WEBTALLY_DRIVE_" + drive + " to it";
  }
  return pathHint(input.fs, directory + std::string(kind.fileName), "looked for ", after);
}

// Every file a run may read, by the name it is read under: the settings,
// the kept callers, the system record, and each kind's data files and templates.
std::vector<std::string> runInputNames(const PageInput& input) {
  std::vector<std::string> names = {kSettingsFileName, input.keptCallers.formerName, input.settings.systemFileName()};
  if (!input.keptCallers.name.empty()) names.push_back(input.keptCallers.name);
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
    if (input.fs.identity(name) != page) continue;
    // Both names come from the settings or the system record: shown as
    // they are, never obeyed as colour codes or control characters.
    ConsoleText message("`@won't write ");
    message.literal(pageName).coloured(": it is the same file as ").literal(name).coloured("!`7 ");
    throw ProcessExit(255, std::move(message), 2);
  }
}

// The pages a run may write, each by its prefix and the words that name
// it in a message: the five kinds, and the front page where its template
// is there (without it the run writes none).
struct PageOwner {
  std::string prefix;
  std::string words;
};

std::vector<PageOwner> pageOwners(const PageInput& input) {
  std::vector<PageOwner> owners;
  for (const PageKind* kind : pageKinds()) {
    owners.push_back({input.settings.text(kind->prefixField), "the " + std::string(kind->word) + " page"});
  }
  if (input.fs.fileExists(input.templatePath + std::string(kIndexPrefix) + ".hta")) {
    owners.push_back({std::string(kIndexPrefix), "the front page"});
  }
  return owners;
}

// Ends the run before a page is written to the file of another page of the
// run: one would silently replace the other (prefixes that differ only in
// letter case name one file too).
void refuseToShareAPage(const PageInput& input, const std::string& prefix) {
  const std::string pageName = pageFileName(input, prefix);
  std::vector<std::string> sharing;
  for (const PageOwner& owner : pageOwners(input)) {
    if (equalIgnoringAsciiCase(pageFileName(input, owner.prefix), pageName)) sharing.push_back(owner.words);
  }
  if (sharing.size() < 2) return;
  ConsoleText message("`@won't write ");
  message.literal(pageName).coloured(": ");
  for (std::size_t i = 0; i < sharing.size(); ++i) {
    message.coloured((i == 0 ? "" : i + 1 == sharing.size() ? " and " : ", ") + sharing[i]);
  }
  message.coloured(std::string(sharing.size() == 2 ? " would both" : " would all") + " be this one file!`7 ");
  throw ProcessExit(255, std::move(message), 2)
      .withHint(ConsoleText("`7give each page a prefix of its own in webtally.cfg (webtally config)"));
}

}  // namespace

void checkBeforeWritingFile(const PageInput& input, const std::string& name) {
  refuseToReplaceAnInput(input, name);
  // Begun and dropped unfinished: what would stop the file's write stops
  // it here, before anything is built.
  input.fs.createReplacing(name, LinkHandling::replaceLink).reset();
}

void checkBeforeWritingIndexPage(const PageInput& input) {
  const std::string prefix(kIndexPrefix);
  refuseToShareAPage(input, prefix);
  checkBeforeWritingFile(input, pageFileName(input, prefix));
}

PageData findPageData(const PageInput& input, const PageKind& kind) {
  PageData data{dataDirectoryOf(input, kind), {}, Listing::inOrder, *input.layouts};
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
  data.layouts = *input.layouts;
  return data;
}

void checkBeforeWriting(const PageInput& input, const PageKind& kind) {
  const std::string prefix = input.settings.text(kind.prefixField);
  refuseToShareAPage(input, prefix);
  checkBeforeWritingFile(input, pageFileName(input, prefix));
}

std::optional<DataProblem> unreadableData(const PageInput& input, const PageKind& kind, const PageData& data) {
  if (!data.fileName.empty()) return std::nullopt;
  if (input.fs.deniesSearch(data.directory)) {
    // Not missing: there, but closed to this user. Renegade's
    // configuration is right; the directory's permissions are not.
    return DataProblem{.message = ConsoleText("`@can't look in ")
                                      .literal(data.directory)
                                      .coloured(" for " + std::string(kind.fileName) + " (access denied)"),
                       .hint = pathHint(input.fs, data.directory, "",
                                        ": the user webtally runs as needs search permission (x) on it, as chmod "
                                        "a+x or a group of that user gives")};
  }
  const std::string name = data.directory + std::string(kind.fileName);
  if (input.fs.directoryExists(name)) {
    // No state a board is in: Renegade writes this file, never a
    // directory of its name. Taken for a new board's missing file, the
    // page would say "none yet" of a board that has calls.
    return DataProblem{
        .message = ConsoleText("`@can't read ").literal(name).coloured(" (a directory, not the board's file)"),
        .hint = pathHint(input.fs, name, "", ": move the directory out of the way, and copy the board's file there")};
  }
  return std::nullopt;
}

void fitPageData(const PageKind& kind, PageData& data, std::uint64_t fileSize) {
  if (data.listing == Listing::inOrder && kind.fitToFile != nullptr) kind.fitToFile(data.layouts, fileSize);
}

namespace {

bool visitPageRecords(const PageInput& input, const PageKind& kind, KeptCallersUse use, const PageRecordVisit& visit,
                      const PageRecordsWhole& whole = {}) {
  PageData data = findPageData(input, kind);
  if (data.fileName.empty() && !listsKeptCallers(input, kind)) return false;
  const std::unique_ptr<InputFile> file = openPageRecords(input, kind, data, use);
  RecordStream records(*file, kind.recordSize(data.layouts), data.fileName);
  if (whole && data.listing == Listing::inOrder &&
      whole(records, kind.firstListed(input.settings, records.recordCount()), data.layouts)) {
    return true;
  }
  forEachListed(kind, input.settings, data.layouts, records, data.listing,
                [&](std::int64_t index, RecordBytes record) { visit(index, record, data.layouts); });
  return true;
}

}  // namespace

bool forEachPageRecord(const PageInput& input, const PageKind& kind, const PageRecordVisit& visit,
                       const PageRecordsWhole& whole) {
  return visitPageRecords(input, kind, KeptCallersUse::save, visit, whole);
}

// Paths and prefixes come from the settings and the system record, so they
// go to the console as literal pieces: a "`4" or a carriage return in one
// is shown, not obeyed.
void generatePage(const PageInput& input, const PageKind& kind) {
  writeColoured(input.console, std::string(kind.progressText), 0);

  PageData data = findPageData(input, kind);
  if (std::optional<DataProblem> problem = unreadableData(input, kind, data)) {
    if (kind.skipText.empty()) throw ProcessExit(255, problem->message.coloured("!`7 "), 2).withHint(problem->hint);
    writeProblem(input.problemConsole(), problem->message.coloured(", skipping..."), problem->hint);
    return;
  }
  if (data.fileName.empty() && kind.emptyText.empty()) {
    const ConsoleText hint = missingFileHint(input, kind, data.directory);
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

  checkBeforeWriting(input, kind);

  auto file = openPageRecords(input, kind, data, KeptCallersUse::save);
  PageInput fitted = input;
  fitted.layouts = &data.layouts;
  RecordStream records(*file, kind.recordSize(data.layouts), data.fileName);
  expandTemplate(fitted, kind, prefix, records, data.listing);
  const bool none = records.recordCount() == 0 && !kind.emptyText.empty();
  writeColoured(input.console, none ? std::string(kind.emptyText) : std::string("`0done."), 1);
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
  visitPageRecords(input, kLastCallersPage, KeptCallersUse::look,
                   [&](std::int64_t, RecordBytes record, const BbsLayouts& layouts) {
                     const LastCallerView call(record, layouts.lastCallers);
                     consider(call.number(LastCallerField::logonTime));
                     consider(call.number(LastCallerField::logoffTime));
                   });
  visitPageRecords(input, kNodesPage, KeptCallersUse::look,
                   [&](std::int64_t, RecordBytes record, const BbsLayouts& layouts) {
                     const NodeView node(record, layouts.nodes);
                     if (node.number(NodeField::nodeUser) != 0) consider(node.number(NodeField::logonTime));
                   });
  if (newest == 0) return std::nullopt;
  return newest;
}

void generateIndexPage(const PageInput& input) {
  const std::string prefix(kIndexPrefix);
  const std::string templateBase = input.templatePath + prefix;
  if (!input.fs.fileExists(templateBase + ".hta")) return;
  writeColoured(input.console, "`%generating index page... ", 0);
  checkBeforeWritingIndexPage(input);

  // The list is the last callers, from the records their own page lists
  // (the kept callers with them); without a row template, none.
  const PageKind& kind = kLastCallersPage;
  PageData data = findPageData(input, kind);
  const std::unique_ptr<InputFile> file = input.fs.fileExists(templateBase + ".htt")
                                              ? openPageRecords(input, kind, data, KeptCallersUse::look)
                                              : std::make_unique<BytesInputFile>();
  PageInput fitted = input;
  fitted.layouts = &data.layouts;
  RecordStream records(*file, kind.recordSize(data.layouts), data.fileName);
  expandTemplate(fitted, kind, prefix, records, data.listing);
  writeColoured(input.console, "`0done.", 1);
}

}  // namespace webtally
