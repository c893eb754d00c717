#include "setup/settings_setup.h"

#include <algorithm>
#include <string_view>

#include "bbsdata/settings_record.h"
#include "sample/sample_bbs.h"
#include "sample/sample_templates.h"

namespace webtally {
namespace {

// The sample templates are named after the default prefixes; each copy
// takes the prefix its page is given, so that webtally finds it.
std::string copyName(std::string_view sampleName, const SettingsValues& values) {
  const std::size_t dot = sampleName.rfind('.');
  const std::string_view base = sampleName.substr(0, dot);
  const std::string_view extension = dot == std::string_view::npos ? "" : sampleName.substr(dot);
  const std::string* prefix = base == "USERS"      ? &values.userPrefix
                              : base == "BBSLIST"  ? &values.bbsListPrefix
                              : base == "LASTCALL" ? &values.lastCallersPrefix
                              : base == "NODELIST" ? &values.nodeListPrefix
                              : base == "HISTORY"  ? &values.historyPrefix
                                                   : nullptr;
  return (prefix != nullptr ? *prefix : std::string(base)) + std::string(extension);
}

void copyTemplates(FileSystem& fs, const SettingsValues& values, bool force, std::ostream& log) {
  const std::string& dir = values.templatePath;
  if (!fs.directoryExists(dir)) {
    fs.createDirectory(dir);
    log << "made directory " << dir << '\n';
  }
  for (const EmbeddedFile& file : sampleTemplates()) {
    const std::string name = dir + copyName(file.name, values);
    // A sysop's own templates are worth more than the samples.
    if (!force && fs.fileExists(name)) {
      log << "kept " << name << " (already there; --force replaces it)\n";
      continue;
    }
    auto out = fs.createReplacing(name);
    out->write(file.bytes);
    out->commit();
    log << "copied " << name << '\n';
  }
}

}  // namespace

void writeSetupSettings(FileSystem& fs, const SettingsRequest& request, std::ostream& log) {
  if (!request.force && fs.fileExists(kSettingsFileName)) {
    throw SetupError(std::string(kSettingsFileName) + " is here already; --force replaces it");
  }
  const SettingsValues& values = request.settings;
  if (request.copyTemplates) copyTemplates(fs, values, request.force, log);

  SettingsRecord record;
  const BuiltRecord bytes = buildSettings(values);
  std::copy_n(bytes.begin(), std::min(bytes.size(), record.bytes().size()), record.bytes().begin());
  saveSettings(fs, record);
  log << "wrote " << kSettingsFileName << '\n';

  // What webtally will look for first, so that a mistyped directory shows
  // now rather than at the first run.
  if (!fs.fileExists(values.renegadePath + "RENEGADE.DAT")) {
    log << "note: there is no RENEGADE.DAT in " << values.renegadePath << " (yet)\n";
  }
  if (!fs.directoryExists(values.outputPath)) {
    log << "note: the output directory " << values.outputPath << " does not exist (yet)\n";
  }
  if (!request.copyTemplates && !fs.directoryExists(values.templatePath)) {
    log << "note: the template directory " << values.templatePath
        << " does not exist (yet); --copy-templates makes it\n";
  }
}

}  // namespace webtally
