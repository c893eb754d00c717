#include "setup/settings_setup.h"

#include <optional>
#include <string>
#include <string_view>

#include "base/console_text.h"
#include "base/dos_path.h"
#include "base/process_exit.h"
#include "bbsdata/bbs_layouts.h"
#include "bbsdata/board_directory.h"
#include "bbsdata/record_stream.h"
#include "bbsdata/settings_record.h"
#include "bbsdata/system_record.h"
#include "pages/page_kind.h"
#include "platform/system_commands.h"
#include "run/settings_file.h"
#include "sample/sample_templates.h"

namespace webtally {
namespace {

// The sample templates are named after the default prefixes; each copy
// takes the prefix its page is given, so that webtally finds it.
std::string copyName(std::string_view sampleName, const SettingsRecord& settings) {
  const std::size_t dot = sampleName.rfind('.');
  const std::string_view base = sampleName.substr(0, dot);
  const std::string_view extension = dot == std::string_view::npos ? "" : sampleName.substr(dot);
  for (const PageKind* kind : pageKinds()) {
    if (base == kind->defaultPrefix) return settings.text(kind->prefixField) + std::string(extension);
  }
  return std::string(sampleName);
}

// The sample templates link to each other's pages under the default
// prefixes (href="USERS.htm"); each link is pointed at the page its kind
// is given, in one pass so that a prefix that is another kind's default is
// not taken for that kind's link.
std::string relinked(std::string_view text, const SettingsRecord& settings) {
  constexpr std::string_view kOpen = "href=\"";
  std::string out;
  out.reserve(text.size());
  std::size_t from = 0;
  for (std::size_t at = text.find(kOpen); at != std::string_view::npos; at = text.find(kOpen, at + 1)) {
    const std::size_t target = at + kOpen.size();
    for (const PageKind* kind : pageKinds()) {
      const std::string link = std::string(kind->defaultPrefix) + ".htm\"";
      if (text.substr(target, link.size()) != link) continue;
      out.append(text, from, target - from);
      out += settings.text(kind->prefixField) + ".htm\"";
      from = target + link.size();
      break;
    }
  }
  out.append(text, from);
  return out;
}

// Makes the directory `dir` that `option` named; only its last level,
// since a missing parent is more likely a typing mistake than a wish, and
// the failure for one says how to make it, or to look at the option again.
void makeDirectory(FileSystem& fs, const std::string& dir, std::string_view option, std::ostream& log) {
  try {
    fs.createDirectory(dir);
  } catch (ProcessExit& failure) {
    if (failure.status() != dos_error::pathNotFound || !failure.hint().pieces().empty()) throw;
    ConsoleText hint("`7the directory above it is missing: check ");
    hint.coloured(option).coloured(" for a typing mistake, or make them all");
    if (const std::optional<std::string> command = makeDirectoryCommand(fs.hostPath(dir).value_or(dir))) {
      hint.coloured(" with ").host(*command);
    }
    throw failure.withHint(std::move(hint));
  }
  log << "made directory " << dir << '\n';
}

// The output directory is made as the template directory is, so that the
// first run finds it.
void makeOutputDirectory(FileSystem& fs, const SettingsRecord& settings, std::ostream& log) {
  const std::string dir = settings.outputPath();
  if (fs.directoryExists(dir)) return;
  makeDirectory(fs, dir, "--output", log);
}

void copyTemplates(FileSystem& fs, const SettingsRecord& settings, bool force, std::ostream& log) {
  const std::string dir = settings.templatePath();
  if (!fs.directoryExists(dir)) makeDirectory(fs, dir, "--templates", log);
  for (const EmbeddedFile& file : sampleTemplates()) {
    const std::string name = dir + copyName(file.name, settings);
    // A sysop's own templates are worth more than the samples.
    if (!force && fs.fileExists(name)) {
      log << "kept " << name << " (already there; --force replaces it)\n";
      continue;
    }
    auto out = fs.createReplacing(name, LinkHandling::replaceLink);
    out->write(relinked(file.bytes, settings));
    out->commit();
    log << "copied " << name << '\n';
  }
}

// Where a directory of RENEGADE.DAT is read from, and why; for one found
// nowhere, what to set.
void logBoardDirectory(FileSystem& fs, const SettingsRecord& settings, const std::string& label,
                       const BoardDirectory& dir, std::ostream& log) {
  // An empty directory is the current one: nothing to tell.
  if (dir.stored.empty()) return;
  const std::string systemDirectory = fs.hostPath(settings.renegadePath()).value_or(settings.renegadePath());
  if (dir.how == FoundHow::nowhere) {
    log << "note: the " << label << " " << dir.stored << " is " << foundText(dir, systemDirectory) << '\n';
    return;
  }
  // After a comma, not in parentheses: the reason found below carries
  // parentheses of its own.
  log << "The " << label << " " << dir.stored << " is read from " << fs.hostPath(dir.name).value_or(dir.name) << ", "
      << foundText(dir, systemDirectory) << ".\n";
}

}  // namespace

void writeSetupSettings(FileSystem& fs, const SettingsRequest& request, std::ostream& log) {
  if (!request.force && fs.fileExists(kSettingsFileName)) {
    throw SetupError(std::string(kSettingsFileName) + " is here already; --force replaces it");
  }
  const SettingsRecord& settings = request.settings;
  // What webtally will look for first, so that a mistyped directory shows
  // now rather than at the first run; and the files it will find there,
  // which RENEGADE.DAT's size tells. It is looked at before anything is
  // written, so that a file that cannot be opened leaves everything as it
  // was.
  const std::string systemFile = settings.renegadePath() + "RENEGADE.DAT";
  std::optional<LayoutChoice> boardFiles;
  std::optional<BoardDirectories> directories;
  if (fs.fileExists(systemFile)) {
    const auto file = fs.openRead(systemFile);
    boardFiles = chooseLayouts("", file->size());
    SystemRecord system(boardFiles->layouts->system);
    // A short RENEGADE.DAT is the first run's to report.
    if (file->size() >= system.bytes().size()) {
      readFirstRecord(*file, systemFile, system.bytes());
      directories = findBoardDirectories(fs, system, settings.renegadePath());
    }
  }

  makeOutputDirectory(fs, settings, log);
  if (request.copyTemplates) copyTemplates(fs, settings, request.force, log);
  const std::optional<std::string> lost = saveSettings(fs, settings);
  log << "wrote " << kSettingsFileName << '\n';
  if (lost) log << "warning: " << kSettingsFileName << ": " << *lost << '\n';

  if (boardFiles) {
    log << "Board files: " << boardFiles->reason << ".\n";
    if (directories) {
      logBoardDirectory(fs, settings, "data directory", directories->data, log);
      if (directories->nodes.stored != directories->data.stored) {
        logBoardDirectory(fs, settings, "node data directory", directories->nodes, log);
      }
    }
  } else if (!fs.hostPath(settings.renegadePath())) {
    // As the run will say it.
    log << "note: can't find " << systemFile << "\n  " << unmappedDriveAdvice(settings.renegadePath()) << '\n';
  } else {
    log << "note: there is no RENEGADE.DAT in " << settings.renegadePath() << " (yet)\n";
  }
  if (!request.copyTemplates && !fs.directoryExists(settings.templatePath())) {
    log << "note: the template directory " << settings.templatePath()
        << " does not exist (yet); --copy-templates makes it\n";
  }
}

}  // namespace webtally
