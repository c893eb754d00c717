#include "pages/stat_generators.h"

#include <string>

#include "base/fatal.h"
#include "bbsdata/record_stream.h"
#include "console/colour_writer.h"
#include "pages/template_expansion.h"

namespace webtally {

void generatePage(const PageInput& input, const PageKind& kind) {
  writeColoured(input.console, std::string(kind.progressText), 0);

  const std::string directory =
      kind.directory == DataDirectory::nodes ? input.system.nodeDataPath() : input.system.dataPath();
  const std::string dataFile = directory + std::string(kind.fileName);
  if (!input.fs.fileExists(dataFile)) {
    if (kind.skipText.empty()) fatalError(std::string(kind.missingFatal));
    writeColoured(input.console, "`@can't find " + directory + std::string(kind.skipText), 1);
    return;
  }

  const std::string prefix = input.settings.text(kind.prefixField);
  const std::string templateBase = input.templatePath + prefix;
  if (!input.fs.fileExists(templateBase + ".hta")) fatalError("can't find " + templateBase + ".hta!");
  if (!input.fs.fileExists(templateBase + ".htt")) fatalError("can't find " + templateBase + ".htt!");

  auto data = input.fs.openRead(dataFile);
  RecordStream records(*data, kind.recordSize(input.layouts), dataFile);
  expandTemplate(input, kind, prefix, records);
  writeColoured(input.console, "`0done.", 1);
}

}  // namespace webtally
