#include "run/run_sequence.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <vector>

#include "base/fatal.h"
#include "base/text_utils.h"
#include "base/version.h"
#include "bbsdata/record_stream.h"
#include "console/colour_writer.h"
#include "console/console_pair.h"
#include "console/path_hint.h"
#include "datetime/board_zone.h"
#include "datetime/date_text.h"
#include "datetime/time_zone.h"
#include "pages/generate_page.h"
#include "pages/json_feed.h"
#include "pages/page_kind.h"
#include "pages/page_records.h"
#include "platform/processors.h"
#include "platform/system_commands.h"
#include "run/board_layouts.h"
#include "run/check_command.h"
#include "run/config_command.h"
#include "run/row_threads.h"
#include "run/run_context.h"
#include "run/settings_file.h"

namespace webtally {
namespace {

void writeBanner(Console& console) {
  writeColoured(console, std::string("`4w`@e`%btally v") + kVersionText + " ", 1);
  writeColoured(console, "`4v`@a`$ldrix productions '04", 1);
  writeColoured(console, "`8" + std::string(47, '-'), 2);
}

// Reads the system record, and with it learns how the board's files are
// laid out: once, for the whole run.
void loadSystemRecord(RunContext& ctx) {
  const std::string path = ctx.settings.renegadePath();
  const std::string name = ctx.settings.systemFileName();
  if (!ctx.fs.fileExists(name)) {
    fatalError("can't find ", path, "RENEGADE.DAT!",
               pathHint(ctx.fs, path + "RENEGADE.DAT", "looked for ",
                        ": set the Renegade directory in webtally.cfg (webtally config) to the one that holds it"));
  }
  const auto file = ctx.fs.openRead(name);
  const LayoutChoice choice = chooseBoardLayouts(ctx.env, file->size());
  if (choice.unknownName) {
    ConsoleText message("`@");
    appendUnknownLayout(message, ctx.env);
    throw ProcessExit(255, std::move(message.coloured("!`7 ")), 2);
  }
  ctx.layouts = choice.layouts;
  ctx.system = SystemRecord(ctx.layouts->system);
  try {
    readFirstRecord(*file, name, ctx.system.bytes());
  } catch (ProcessExit& failure) {
    // Cut short (a copy that stopped early), or read with the layout of a
    // longer version that WEBTALLY_LAYOUT names: either is mended.
    const std::uint64_t size = file->size();
    if (failure.status() != dos_error::readError || size >= ctx.layouts->system.size) throw;
    const bool forced = !choice.unknownName && !ctx.env.get("WEBTALLY_LAYOUT").value_or("").empty();
    throw failure.withHint(pathHint(
        ctx.fs, name, "",
        " is " + std::to_string(size) + " bytes, too short for a system record (" +
            std::to_string(ctx.layouts->system.size) + ")" +
            (forced ? " of the version WEBTALLY_LAYOUT names: unset it, or copy the board's own RENEGADE.DAT there"
                    : ": copy the board's own RENEGADE.DAT there, whole")));
  }
  ctx.directories = findBoardDirectories(ctx.fs, ctx.system, path);
}

// One line before the editor opens without RENEGADE.DAT: the directory it
// names is the setting to mend first.
// A problem the run goes on after: on the problem stream, with its hint.
void warnOfMissingSystemFile(RunContext& ctx) {
  const std::string name = ctx.settings.renegadePath() + "RENEGADE.DAT";
  ConsoleText warning("`$warning: can't find ");
  warning.host(ctx.fs.hostPath(name).value_or(name)).coloured(" (setting A)`7");
  writeProblem(ctx.problemConsole(), warning,
               pathHint(ctx.fs, name, "looked for ", ": set the Renegade directory (A) in the editor that opens now"));
}

// What the command line asks for, read once from its first word (in any
// letter case; none asks for the usage text).
struct Command {
  enum class Kind { version, help, unknown, check, config, fuck, all, json, page };
  Kind kind;
  // For Kind::page: the page to build.
  const PageKind* page = nullptr;
};

Command parseCommand(const std::vector<std::string>& args) {
  using Kind = Command::Kind;
  const std::string word = args.empty() ? std::string("--HELP") : upperCase(args.front());
  if (word == "--VERSION") return {Kind::version};
  if (word == "--HELP" || word == "-H") return {Kind::help};
  if (word == "CHECK") return {Kind::check};
  if (word == "CONFIG") return {Kind::config};
  if (word == "FUCK") return {Kind::fuck};
  if (word == "ALL") return {Kind::all};
  if (word == "JSON") return {Kind::json};
  for (const PageKind* kind : pageKinds()) {
    if (upperCase(std::string(kind->word)) == word) return {Kind::page, kind};
  }
  return {Kind::unknown};
}

[[noreturn]] void missingOutputDirectory(RunContext& ctx) {
  const std::string directory = ctx.settings.outputPath();
  ConsoleText hint;
  if (const std::optional<std::string> path = ctx.fs.hostPath(directory)) {
    hint.coloured("`7looked for ").host(*path).coloured(": create it");
    if (const std::optional<std::string> command = makeDirectoryCommand(*path)) {
      hint.coloured(" with ").host(*command);
    }
    hint.coloured(", or set the output directory in webtally.cfg (webtally config)");
  } else {
    hint = unmappedDriveHint(directory);
  }
  fatalError("stats output directory doesn't exist!", std::move(hint));
}

PageInput pageInputOf(RunContext& ctx) {
  const LocalMoment now = ctx.clock.now();
  return PageInput{.console = ctx.console,
                   .fs = ctx.fs,
                   .settings = ctx.settings,
                   .system = ctx.system,
                   .layouts = ctx.layouts,
                   .today = todayText(now.date),
                   .zoneOffsetHours = zoneOffsetHours(ctx.env),
                   .boardZone = boardZoneOf(ctx.env, ctx.clock),
                   .templatePath = ctx.workingTemplatePath,
                   .problems = ctx.problems,
                   .directories = &ctx.directories,
                   .updateTime = momentText(now),
                   .keptCallers = keptCallersFiles(ctx.fs, ctx.env),
                   .rowSharing = rowSharingOf(ctx.env, usableProcessors())};
}

void writeUsage(Console& console) {
  writeColoured(console, "`%usage: WEBTALLY `8<`7stat to generate`8>", 1);
  // The page words, each in grey after a dark comma, then "all".
  std::string words = "       `8(";
  for (const PageKind* kind : pageKinds()) words += "`7" + std::string(kind->word) + "`8,";
  writeColoured(console, words + "`%all`8)", 1);
  writeColoured(console, "`%or:", 1);
  writeColoured(console, "       WEBTALLY `7config", 1);
  writeColoured(console, "`%       WEBTALLY `7check", 1);
  writeColoured(console, "`%       WEBTALLY `7json", 1);
  writeColoured(console, "`%       WEBTALLY `7--help`% (this text) or `7--version", 1);
  writeColoured(console, "`%see `7man webtally`% for the settings, the templates and the messages.", 1);
}

// The words a run takes, as the usage text writes them.
std::vector<std::string> knownWords() {
  std::vector<std::string> words;
  for (const PageKind* kind : pageKinds()) words.emplace_back(kind->word);
  for (const char* word : {"all", "json", "config", "check", "--help", "--version"}) words.emplace_back(word);
  return words;
}

// A usage error names the word first, with the one it was likely meant to
// be, so that a typing mistake in a crontab shows at a glance.
void reportUnknownWord(Console& problems, const std::string& typed) {
  ConsoleText message("`@unknown word \"");
  message.host(shownArgument(typed)).coloured("\"");
  if (const std::optional<std::string> meant = nearestWord(typed, knownWords())) {
    message.coloured(" (did you mean ").literal(*meant).coloured("?)");
  }
  writeColoured(problems, message.coloured("`7"), 1);
}

// A run builds one page (or all); a second word would be dropped unseen.
// It stays a warning, and the run goes on: a status of failure here would
// break crontabs that have long worked.
void warnOfExtraWords(Console& problems, const std::vector<std::string>& args) {
  if (args.size() < 2) return;
  ConsoleText warning("`$warning: webtally takes one word; ignoring ");
  for (std::size_t i = 1; i < args.size(); ++i) {
    warning.coloured(i == 1 ? "\"" : ", \"").host(shownArgument(args[i])).coloured("\"");
  }
  writeProblem(problems, warning.coloured("`7"),
               ConsoleText("`7run webtally once for each page, or ").literal("webtally all").coloured(" for all five"));
}

// The commands that need no file: the usage text, the version, and a word
// the program does not know, which is answered before any file is read,
// so a typing error in a crontab fails at once and loudly. Every other
// command returns, with the banner written (and a warning of words after
// its own).
void answerCommandsThatNeedNoFile(const Command& command, const std::vector<std::string>& args, Services services) {
  // These texts end with their own line end: nothing follows them.
  if (command.kind == Command::Kind::version) {
    writeColoured(services.console, std::string("`7webtally ") + kVersionText, 1);
    throw ProcessExit(0, "", 0, ProcessExit::Style::coloured);
  }
  writeBanner(services.console);
  if (command.kind == Command::Kind::help) {
    writeUsage(services.console);
    throw ProcessExit(0, "", 0, ProcessExit::Style::coloured);
  }
  if (command.kind != Command::Kind::unknown) {
    warnOfExtraWords(services.problemConsole(), args);
    return;
  }
  // A usage error: the usage text goes with the problems, and the status
  // is the one shells and cron take for a wrong command line.
  reportUnknownWord(services.problemConsole(), args.front());
  writeUsage(services.problemConsole());
  throw ProcessExit(2, "", 0, ProcessExit::Style::coloured);
}

// Writes a report to standard error, where nothing else is written; a
// failure there has nowhere left to go.
void reportOnErrorConsole(Console& errors, const ProcessExit& exit) {
  try {
    for (char c : std::string_view("webtally: ")) errors.putChar(static_cast<std::uint8_t>(c));
    if (exit.style() == ProcessExit::Style::coloured) {
      writeColoured(errors, exit.text(), 1);
    } else {
      reportExit(errors, exit);
    }
  } catch (const ProcessExit&) {
  }
}

}  // namespace

namespace {

// "check" with the settings loaded as a run loads them. Its answer is 0
// (every page would be built) or 1 (a problem), whatever the problem: a
// settings file that cannot be read, or memory running out, is one too.
[[noreturn]] void runCheck(Services services) {
  try {
    RunContext ctx{services, loadSettings(services.fs), {}, {}};
    ctx.workingTemplatePath = ctx.settings.templatePath();
    runCheckCommand(ctx);
  } catch (const ProcessExit& exit) {
    if (exit.status() == 0 || exit.status() == 1) throw;
    throw exit.withStatus(1);
  } catch (const std::exception& e) {
    ConsoleText message("`@internal error: ");
    message.literal(e.what()).coloured("`7 ");
    throw ProcessExit(1, std::move(message), 2);
  }
}

}  // namespace

void runWebtally(const std::vector<std::string>& args, Services services) {
  const Command command = parseCommand(args);
  answerCommandsThatNeedNoFile(command, args, services);
  if (command.kind == Command::Kind::check) runCheck(services);
  RunContext ctx{services, loadSettings(services.fs), {}, {}};
  ctx.workingTemplatePath = ctx.settings.templatePath();
  switch (command.kind) {
    case Command::Kind::config:
      // The editor needs nothing from RENEGADE.DAT, and is where a wrong
      // directory of it is put right.
      if (ctx.fs.fileExists(ctx.settings.systemFileName())) {
        loadSystemRecord(ctx);
      } else {
        warnOfMissingSystemFile(ctx);
      }
      runConfigCommand(ctx);
    case Command::Kind::fuck:
      loadSystemRecord(ctx);
      if (!ctx.fs.directoryExists(ctx.settings.outputPath())) missingOutputDirectory(ctx);
      writeColoured(ctx.console, "`@same to you, fuckvosk!", 1);
      quietExit();
    case Command::Kind::all:
    case Command::Kind::json:
    case Command::Kind::page: {
      loadSystemRecord(ctx);
      if (!ctx.fs.directoryExists(ctx.settings.outputPath())) missingOutputDirectory(ctx);
      const PageInput input = pageInputOf(ctx);
      if (command.kind == Command::Kind::all) {
        for (const PageKind* kind : pageKinds()) generatePage(input, *kind);
        generateIndexPage(input);
      } else if (command.kind == Command::Kind::json) {
        writeJsonFeed(input);
      } else {
        generatePage(input, *command.page);
      }
      writeColoured(ctx.console, "`7 ", 0);
      return;
    }
    case Command::Kind::check:
    case Command::Kind::version:
    case Command::Kind::help:
    case Command::Kind::unknown:
      return;  // answered above
  }
}

int reportExit(Console& console, const ProcessExit& exit, bool atLineStart) {
  // The failure report is one literal piece: a file name in it may hold
  // characters that look like colour codes, or control characters.
  if (exit.style() == ProcessExit::Style::plain && !atLineStart) console.lineEnd();
  if (exit.hint().pieces().empty()) {
    writeColoured(console, exit.message(), exit.lineEnds());
  } else {
    writeProblem(console, exit.message(), exit.hint(), exit.lineEnds());
  }
  return exit.status();
}

int runAndReport(const std::vector<std::string>& args, Services services, const std::function<void()>& finishConsole,
                 Console* errorConsole) {
  ConsolePair consoles(services.console, services.problemConsole());
  // The status is settled before each report is written, in case writing
  // it fails; and the report is kept until it has been written, so that it
  // can go elsewhere if it could not be.
  int status = 0;
  std::optional<ProcessExit> unshown;
  const auto report = [&](const ProcessExit& exit) {
    status = exit.status();
    unshown = exit;
    // A failure is a problem; a quiet end belongs with the run's own texts.
    // (The pair itself ends a line standard output left open before a
    // problem.)
    const bool problem = exit.status() != 0;
    reportExit(problem ? consoles.problems() : consoles.out(), exit, problem || consoles.atLineStart());
    unshown.reset();
  };
  try {
    try {
      runWebtally(args, Services{consoles.out(), services.fs, services.env, services.clock, services.fullScreen,
                                 &consoles.problems()});
    } catch (const ProcessExit& exit) {
      report(exit);
    } catch (const std::exception& e) {
      // Anything unforeseen (memory exhausted, ...) still ends like a fatal
      // error, with a message instead of an abort.
      try {
        fatalError("internal error: ", e.what(), "");
      } catch (const ProcessExit& exit) {
        report(exit);
      }
    }
    // The shell's prompt starts on a line of its own.
    if (!consoles.atLineStart()) writeLineEnds(consoles.lastWritten(), 1);
    consoles.lastWritten().flush();
    finishConsole();
  } catch (const ProcessExit& failure) {
    // The console failed (standard output closed or full): nothing more can
    // be shown there.
    if (status == 0) status = failure.status();
    if (errorConsole != nullptr) {
      // A quiet end has nothing to say, and a run ended by the console's
      // failure would otherwise say it twice.
      if (unshown && unshown->status() != 0 && unshown->text() != failure.text()) {
        reportOnErrorConsole(*errorConsole, *unshown);
      }
      reportOnErrorConsole(*errorConsole, failure);
    }
  }
  return status;
}

}  // namespace webtally
