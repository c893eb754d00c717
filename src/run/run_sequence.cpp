#include "run/run_sequence.h"

#include <optional>

#include "base/fatal.h"
#include "base/text_utils.h"
#include "base/version.h"
#include "bbsdata/record_stream.h"
#include "console/colour_writer.h"
#include "console/line_tracking_console.h"
#include "datetime/date_text.h"
#include "datetime/time_zone.h"
#include "pages/page_kind.h"
#include "pages/stat_generators.h"
#include "run/config_command.h"
#include "run/run_context.h"

namespace webtally {
namespace {

void writeBanner(Console& console) {
  writeColoured(console, std::string("`4w`@e`%btally v") + kVersionText + " ", 1);
  writeColoured(console, "`4v`@a`$ldrix productions '04", 1);
  writeColoured(console, "`8" + std::string(47, '-'), 2);
}

// The layouts the sysop asked for in WEBTALLY_LAYOUT, or nullptr to choose
// them by the size of RENEGADE.DAT.
const BbsLayouts* forcedLayouts(const Environment& env) {
  const std::optional<std::string> name = env.get("WEBTALLY_LAYOUT");
  if (!name || name->empty()) return nullptr;
  if (const BbsLayouts* layouts = layoutsNamed(*name)) return layouts;
  fatalError("WEBTALLY_LAYOUT is \"" + *name + "\": use y2k or 1.19!");
}

// Reads the system record, and with it learns how the board's files are
// laid out: once, for the whole run.
void loadSystemRecord(RunContext& ctx) {
  const std::string path = ctx.settings.renegadePath();
  const std::string name = ctx.settings.systemFileName();
  if (!ctx.fs.fileExists(name)) fatalError("can't find " + path + "RENEGADE.DAT!");
  const BbsLayouts* layouts = forcedLayouts(ctx.env);
  const auto file = ctx.fs.openRead(name);
  if (layouts == nullptr) layouts = layoutsBySize(file->size()).layouts;
  ctx.layouts = layouts;
  ctx.system = SystemRecord(layouts->system);
  readFirstRecord(*file, name, ctx.system.bytes());
}

// The page kind whose word is `upperCaseWord`, or nullptr.
const PageKind* pageKindOfWord(const std::string& upperCaseWord) {
  for (const PageKind* kind : pageKinds()) {
    if (upperCase(std::string(kind->word)) == upperCaseWord) return kind;
  }
  return nullptr;
}

PageInput pageInputOf(RunContext& ctx) {
  return PageInput{ctx.console,
                   ctx.fs,
                   ctx.settings,
                   ctx.system,
                   *ctx.layouts,
                   todayText(ctx.clock.today()),
                   zoneOffsetHours(ctx.env),
                   ctx.workingTemplatePath};
}

[[noreturn]] void showUsage(Console& console) {
  writeColoured(console, "`%usage: WEBTALLY `8<`7stat to generate`8>", 1);
  // The page words, each in grey after a dark comma, then "all".
  std::string words = "       `8(";
  for (const PageKind* kind : pageKinds()) words += "`7" + std::string(kind->word) + "`8,";
  writeColoured(console, words + "`%all`8)", 1);
  writeColoured(console, "`%or:", 1);
  writeColoured(console, "       WEBTALLY `7config", 1);
  quietExit();
}

}  // namespace

void runWebtally(const std::vector<std::string>& args, Services services) {
  writeBanner(services.console);
  RunContext ctx{services, loadSettings(services.fs), {}, {}};
  ctx.workingTemplatePath = ctx.settings.templatePath();
  loadSystemRecord(ctx);

  const std::string commandWord = args.empty() ? std::string() : upperCase(args.front());
  if (commandWord == "CONFIG") runConfigCommand(ctx);
  if (!ctx.fs.directoryExists(ctx.settings.outputPath())) fatalError("stats output directory doesn't exist!");
  if (commandWord == "FUCK") {
    writeColoured(ctx.console, "`@same to you, fuckvosk!", 1);
    quietExit();
  }

  const PageInput input = pageInputOf(ctx);
  if (commandWord == "ALL") {
    for (const PageKind* kind : pageKinds()) generatePage(input, *kind);
  } else if (const PageKind* kind = pageKindOfWord(commandWord)) {
    generatePage(input, *kind);
  } else {
    showUsage(ctx.console);
  }
  writeColoured(ctx.console, "`7 ", 0);
}

int reportExit(Console& console, const ProcessExit& exit, bool atLineStart) {
  if (exit.style() == ProcessExit::Style::coloured) {
    writeColoured(console, exit.text(), exit.lineEnds());
  } else {
    // The failure report is written as it stands: a file name in it may hold
    // characters that look like colour codes.
    if (!atLineStart) console.lineEnd();
    for (char c : exit.text()) console.putChar(static_cast<std::uint8_t>(c));
    for (int i = 0; i < exit.lineEnds(); ++i) console.lineEnd();
    console.flush();
  }
  return exit.status();
}

int runAndReport(const std::vector<std::string>& args, Services services, const std::function<void()>& finishConsole) {
  LineTrackingConsole console(services.console);
  // The status is settled before each report is written, in case writing
  // it fails.
  int status = 0;
  try {
    try {
      runWebtally(args, Services{console, services.fs, services.env, services.clock, services.fullScreen});
    } catch (const ProcessExit& exit) {
      status = exit.status();
      reportExit(console, exit, console.atLineStart());
    } catch (const std::exception& e) {
      // Anything unforeseen (memory exhausted, ...) still ends like a fatal
      // error, with a message instead of an abort.
      try {
        fatalError(std::string("internal error: ") + e.what());
      } catch (const ProcessExit& exit) {
        status = exit.status();
        reportExit(console, exit, console.atLineStart());
      }
    }
    finishConsole();
  } catch (const ProcessExit& exit) {
    // The console failed (standard output closed or full): nothing more can
    // be shown.
    if (status == 0) status = exit.status();
  }
  return status;
}

}  // namespace webtally
