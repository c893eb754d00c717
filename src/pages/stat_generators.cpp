#include "pages/stat_generators.h"

#include <string>

#include "bbsdata/data_records.h"
#include "bbsdata/record_stream.h"
#include "console/colour_writer.h"
#include "pages/template_expansion.h"
#include "base/fatal.h"

namespace webtally {
namespace {

struct Generator {
  const char* progress;
  bool nodeDirectory;  // MULTNODE.DAT lives under its own directory
  const char* fileName;
  std::size_t recordSize;
  std::string (SettingsRecord::*prefix)() const;
  const char* skipText;  // empty: a missing file is fatal
};

Generator generatorFor(StatKind kind) {
  switch (kind) {
    case StatKind::users:
      return {"`%generating userlist... ", false, "USERS.DAT", UserRecord::kSize, &SettingsRecord::userPrefix,
              "users.dat, skipping..."};
    case StatKind::bbsList:
      return {"`%generating bbslist... ", false, "BBSLIST.DAT", BbsListRecord::kSize,
              &SettingsRecord::bbsListPrefix, "bbslist.dat, skipping..."};
    case StatKind::lastCall:
      return {"`%generating last callers... ", false, "LASTON.DAT", LastCallerRecord::kSize,
              &SettingsRecord::lastCallersPrefix, "laston.dat, skipping..."};
    case StatKind::nodeList:
      return {"`%generating node listing... ", true, "MULTNODE.DAT", NodeRecord::kSize,
              &SettingsRecord::nodeListPrefix, "multnode.dat, skipping..."};
    case StatKind::history:
      break;
  }
  return {"`%generating bbs history... ", false, "HISTORY.DAT", HistoryRecord::kSize, &SettingsRecord::historyPrefix,
          ""};
}

}  // namespace

void generatePage(RunContext& ctx, StatKind kind) {
  const Generator gen = generatorFor(kind);
  writeColoured(ctx.console, gen.progress, 0);

  const std::string directory = gen.nodeDirectory ? ctx.system.nodeDataPath() : ctx.system.dataPath();
  const std::string dataFile = directory + gen.fileName;
  if (!ctx.fs.fileExists(dataFile)) {
    if (*gen.skipText == '\0') fatalError("can't find history.dat!");
    writeColoured(ctx.console, "`@can't find " + directory + gen.skipText, 1);
    return;
  }

  const std::string prefix = (ctx.settings.*gen.prefix)();
  const std::string templateBase = ctx.workingTemplatePath + prefix;
  if (!ctx.fs.fileExists(templateBase + ".hta")) fatalError("can't find " + templateBase + ".hta!");
  if (!ctx.fs.fileExists(templateBase + ".htt")) fatalError("can't find " + templateBase + ".htt!");

  auto data = ctx.fs.openRead(dataFile);
  RecordStream records(*data, gen.recordSize, dataFile);
  expandTemplate(ctx, kind, prefix, records);
  writeColoured(ctx.console, "`0done.", 1);
}

}  // namespace webtally
