#include "pages/stat_generators.h"

#include <string>

#include "base/fatal.h"
#include "bbsdata/record_stream.h"
#include "console/colour_writer.h"
#include "pages/template_expansion.h"

namespace webtally {

// Paths and prefixes come from the settings and the system record, so they
// go to the console as literal pieces: a "`4" or a carriage return in one
// is shown, not obeyed.
void generatePage(const PageInput& input, const PageKind& kind) {
  writeColoured(input.console, std::string(kind.progressText), 0);

  const std::string directory =
      kind.directory == DataDirectory::nodes ? input.system.nodeDataPath() : input.system.dataPath();
  // The page's own copy: which file is found may change how it is read.
  BbsLayouts layouts = input.layouts;
  std::string dataFile = directory + std::string(kind.fileName);
  Listing listing = Listing::inOrder;
  if (!input.fs.fileExists(dataFile)) {
    const std::string linkedFile = directory + std::string(kind.linked.fileName);
    if (!kind.linked.fileName.empty() && kind.linked.adopt(layouts) && input.fs.fileExists(linkedFile)) {
      dataFile = linkedFile;
      listing = Listing::linked;
      writeColoured(input.console, ConsoleText("`7from ").literal(directory).coloured(kind.linked.readingText), 0);
    } else {
      if (kind.skipText.empty()) fatalError(std::string(kind.missingFatal));
      writeColoured(input.console, ConsoleText("`@can't find ").literal(directory).coloured(kind.skipText), 1);
      return;
    }
  }

  const std::string prefix = input.settings.text(kind.prefixField);
  const std::string templateBase = input.templatePath + prefix;
  if (!input.fs.fileExists(templateBase + ".hta")) fatalError("can't find ", templateBase, ".hta!");
  if (!input.fs.fileExists(templateBase + ".htt")) fatalError("can't find ", templateBase, ".htt!");

  auto data = input.fs.openRead(dataFile);
  if (listing == Listing::inOrder && kind.fitToFile != nullptr) kind.fitToFile(layouts, data->size());
  const PageInput fitted{input.console, input.fs,    input.settings,        input.system,
                         layouts,       input.today, input.zoneOffsetHours, input.templatePath};
  RecordStream records(*data, kind.recordSize(layouts), dataFile);
  expandTemplate(fitted, kind, prefix, records, listing);
  writeColoured(input.console, "`0done.", 1);
}

}  // namespace webtally
