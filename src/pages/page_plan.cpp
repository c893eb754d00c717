#include "pages/page_plan.h"

#include "base/dos_path.h"
#include "bbsdata/board_directory.h"
#include "bbsdata/kept_callers.h"
#include "bbsdata/settings_record.h"
#include "colour/path_hint.h"
#include "pages/month_file.h"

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

// What a missing data file means for a page of `kind` (whose records are
// its own): nothing where the kind does without it, or the problem.
// Paths come from the settings and the system record, so they are literal
// pieces: a "`4" or a carriage return in one is shown, not obeyed.
bool planMissingData(const PageInput& input, const PageKind& kind, PagePlan& plan) {
  const bool skips = !kind.skipText.empty();
  if (std::optional<Problem> unreadable = unreadableData(input, kind, plan.data)) {
    plan.problem = std::move(*unreadable);
    plan.problem.text.coloured(skips ? ", skipping..." : "!");
    plan.verdict = skips ? PlanVerdict::skip : PlanVerdict::fatal;
    return true;
  }
  if (!kind.emptyText.empty()) {
    plan.verdict = PlanVerdict::emptyList;
    return false;
  }
  plan.problem.hint = missingFileHint(input, kind, plan.data.directory);
  if (skips) {
    plan.problem.text.coloured("can't find ").literal(plan.data.directory).coloured(kind.skipText);
    plan.verdict = PlanVerdict::skip;
  } else {
    plan.problem.text.coloured(kind.missingFatal);
    plan.verdict = PlanVerdict::fatal;
  }
  return true;
}

// The pages a run may write, each by its prefix and the words that name
// it in a message: the page kinds, and a page of optional templates where
// its page template is there (without it the run writes none).
struct PageOwner {
  std::string prefix;
  std::string words;
};

std::vector<PageOwner> pageOwners(const PageInput& input) {
  std::vector<PageOwner> owners;
  for (const PageKind* kind : allPages()) {
    const std::string prefix = pagePrefix(input, *kind);
    if (kind->optionalTemplates && !input.fs.fileExists(input.templatePath + prefix + ".hta")) continue;
    owners.push_back(
        {prefix, kind->title.empty() ? "the " + std::string(kind->word) + " page" : "the " + std::string(kind->title)});
  }
  return owners;
}

}  // namespace

std::optional<Problem> unreadableData(const PageInput& input, const PageKind& kind, const PageData& data) {
  if (!data.fileName.empty()) return std::nullopt;
  if (input.fs.deniesSearch(data.directory)) {
    // Not missing: there, but closed to this user. Renegade's
    // configuration is right; the directory's permissions are not.
    return Problem{ConsoleText("can't look in ")
                       .literal(data.directory)
                       .coloured(" for " + std::string(kind.fileName) + " (access denied)"),
                   pathHint(input.fs, data.directory, "",
                            ": the user webtally runs as needs search permission (x) on it, as chmod "
                            "a+x or a group of that user gives")};
  }
  const std::string name = data.directory + std::string(kind.fileName);
  if (input.fs.directoryExists(name)) {
    // No state a board is in: Renegade writes this file, never a
    // directory of its name. Taken for a new board's missing file, the
    // page would say "none yet" of a board that has calls.
    return Problem{
        ConsoleText("can't read ").literal(name).coloured(" (a directory, not the board's file)"),
        pathHint(input.fs, name, "", ": move the directory out of the way, and copy the board's file there")};
  }
  return std::nullopt;
}

std::optional<Failure> sharedPageFile(const PageInput& input, const PageKind& kind) {
  const std::string pageName = pageFileName(input, pagePrefix(input, kind));
  std::vector<std::string> sharing;
  for (const PageOwner& owner : pageOwners(input)) {
    if (equalIgnoringAsciiCase(pageFileName(input, owner.prefix), pageName)) sharing.push_back(owner.words);
  }
  if (sharing.size() < 2) return std::nullopt;
  ConsoleText text("won't write ");
  text.literal(pageName).coloured(": ");
  for (std::size_t i = 0; i < sharing.size(); ++i) {
    text.coloured((i == 0 ? "" : i + 1 == sharing.size() ? " and " : ", ") + sharing[i]);
  }
  text.coloured(std::string(sharing.size() == 2 ? " would both" : " would all") + " be this one file!");
  return Failure{.problem = {std::move(text),
                             ConsoleText("`7give each page a prefix of its own in webtally.cfg (webtally config)")}};
}

std::string pageFileName(const PageInput& input, const std::string& prefix) {
  return input.settings.outputPath() + prefix + ".htm";
}

std::string pagePrefix(const PageInput& input, const PageKind& kind) {
  return kind.fixedPrefix.empty() ? input.settings.text(kind.prefixField) : std::string(kind.fixedPrefix);
}

PageData findPageData(const PageInput& input, const PageKind& kind) {
  PageData data{dataDirectoryOf(input, kind), {}, ListingSource::dataFile, *input.layouts};
  const std::string dataFile = data.directory + std::string(kind.fileName);
  if (input.fs.fileExists(dataFile)) {
    data.fileName = dataFile;
    return data;
  }
  const std::string linkedFile = data.directory + std::string(kind.linked.fileName);
  if (!kind.linked.fileName.empty() && kind.linked.adopt(data.layouts) && input.fs.fileExists(linkedFile)) {
    data.fileName = linkedFile;
    data.source = ListingSource::linkedFile;
    return data;
  }
  data.layouts = *input.layouts;
  return data;
}

PagePlan planPage(const PageInput& input, const PageKind& kind) {
  const PageKind& records = recordKindOf(kind);
  PagePlan plan{.kind = &kind, .records = &records, .prefix = pagePrefix(input, kind)};
  const std::string templateBase = input.templatePath + plan.prefix;
  plan.pageTemplate = templateBase + ".hta";
  plan.rowTemplate = templateBase + ".htt";
  plan.pageName = pageFileName(input, plan.prefix);
  plan.kept = keptStepOf(input, kind);
  plan.inputs = {kSettingsFileName, input.settings.systemFileName()};
  if (plan.kept != KeptStep::none) {
    for (const std::string* name : {&input.keptCallers.name, &input.keptCallers.formerName}) {
      if (!name->empty()) plan.inputs.push_back(*name);
    }
  }
  for (std::string& name : dataInputs(input, records)) plan.inputs.push_back(std::move(name));
  if (&records != &kNodesPage) {
    plan.inputs.push_back(dataDirectoryOf(input, kNodesPage) + std::string(kNodesPage.fileName));
  }
  plan.inputs.push_back(plan.pageTemplate);
  plan.inputs.push_back(plan.rowTemplate);

  plan.data = findPageData(input, records);
  if (kind.optionalTemplates) {
    if (!input.fs.fileExists(plan.pageTemplate)) {
      plan.verdict = PlanVerdict::absent;
      return plan;
    }
    if (!input.fs.fileExists(plan.rowTemplate)) {
      plan.rowTemplate.clear();
      plan.readsRecords = false;
    }
    return plan;
  }
  if (plan.data.fileName.empty() && planMissingData(input, records, plan)) return plan;
  for (const std::string* name : {&plan.pageTemplate, &plan.rowTemplate}) {
    if (input.fs.fileExists(*name)) continue;
    plan.problem.text = ConsoleText("can't find ").literal(*name).coloured("!");
    plan.problem.hint = pathHint(input.fs, *name, "looked for ",
                                 ": put the template there, or set the template directory or prefix in webtally.cfg "
                                 "(webtally config)");
    plan.verdict = PlanVerdict::fatal;
    return plan;
  }
  return plan;
}

KeptStep keptStepOf(const PageInput& input, const PageKind& kind) {
  const PageKind& records = recordKindOf(kind);
  if (!records.keptAcrossEmptying || !input.layouts->lastCallersEmptiedDaily) return KeptStep::none;
  return &records == &kind ? KeptStep::mergeAndSave : KeptStep::merge;
}

std::vector<std::string> dataInputs(const PageInput& input, const PageKind& kind) {
  const std::string directory = dataDirectoryOf(input, kind);
  std::vector<std::string> names = {directory + std::string(kind.fileName)};
  if (!kind.linked.fileName.empty()) names.push_back(directory + std::string(kind.linked.fileName));
  return names;
}

std::vector<std::string> ownInputs(const PageInput& input, const PageKind& kind) {
  std::vector<std::string> names;
  if (kind.recordsOf == nullptr) names = dataInputs(input, kind);
  const std::string templateBase = input.templatePath + pagePrefix(input, kind);
  names.push_back(templateBase + ".hta");
  names.push_back(templateBase + ".htt");
  return names;
}

std::vector<std::string> runInputs(const PageInput& input) {
  std::vector<std::string> names = {kSettingsFileName, input.keptCallers.formerName, input.settings.systemFileName()};
  if (!input.keptCallers.name.empty()) names.push_back(input.keptCallers.name);
  if (!input.keptCallers.name.empty()) names.push_back(monthCountersFileName(input));
  for (const PageKind* kind : allPages()) {
    for (std::string& name : ownInputs(input, *kind)) names.push_back(std::move(name));
  }
  return names;
}

}  // namespace webtally
