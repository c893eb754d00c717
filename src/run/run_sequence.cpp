#include "run/run_sequence.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <vector>

#include "base/directory_option.h"
#include "base/text_utils.h"
#include "base/version.h"
#include "bbsdata/board_opener.h"
#include "colour/colour_writer.h"
#include "colour/console_pair.h"
#include "colour/path_hint.h"
#include "datetime/board_zone.h"
#include "datetime/date_text.h"
#include "datetime/time_zone.h"
#include "pages/generate_page.h"
#include "pages/json_feed.h"
#include "pages/kept_callers_step.h"
#include "pages/page_kind.h"
#include "platform/processors.h"
#include "platform/system_commands.h"
#include "run/check_command.h"
#include "run/commands.h"
#include "run/config_command.h"
#include "run/row_threads.h"
#include "run/run_context.h"
#include "run/run_steps.h"
#include "run/settings_file.h"
#include "run/watch_command.h"

namespace webtally {
namespace {

void writeBanner(Console& console) {
  writeColoured(console, std::string("`4w`@e`%btally v") + kVersionText + " ", 1);
  writeColoured(console, "`4v`@a`$ldrix productions '04", 1);
  writeColoured(console, "`8" + std::string(47, '-'), 2);
}

// Opens the board, once for the whole run.
OpenedBoard openRunBoard(RunContext& ctx) { return openBoard(ctx.fs, ctx.env, ctx.settings.renegadePath()); }

// The failure the run ends with at the first problem of `board`; without
// one, the run reads the board's files by it from now on.
std::optional<Failure> adoptBoard(RunContext& ctx, const OpenedBoard& board) {
  if (!board.problems.empty()) {
    const BoardProblemFound& first = board.problems.front();
    switch (first.kind) {
      case BoardProblem::systemFileMissing: {
        const std::string path = ctx.settings.renegadePath();
        const std::string name = path + std::string(kSystemFileName);
        ConsoleText text("can't find ");
        text.literal(path).coloured(std::string(kSystemFileName) + "!");
        return Failure{.problem = {std::move(text), pathHint(ctx.fs, name, "looked for ",
                                                             ": set the Renegade directory in webtally.cfg "
                                                             "(webtally config) to the one that holds it")}};
      }
      case BoardProblem::unknownLayoutName: {
        ConsoleText text;
        appendUnknownLayout(text, ctx.env);
        return Failure{.problem = {std::move(text.coloured("!"))}};
      }
      case BoardProblem::systemFileShort: {
        // Cut short (a copy that stopped early), or read with the layout of
        // a longer version that WEBTALLY_LAYOUT names: either is mended.
        Failure failure = Failure::of(*first.failure);
        if (failure.status != dos_error::readError) return failure;
        const bool forced = !board.layoutChoice->unknownName && !ctx.env.get("WEBTALLY_LAYOUT").value_or("").empty();
        failure.problem.hint = pathHint(
            ctx.fs, board.systemFile, "",
            " is " + std::to_string(board.systemFileSize) + " bytes, too short for a system record (" +
                std::to_string(board.layouts().system.size) + ")" +
                (forced ? " of the version WEBTALLY_LAYOUT names: unset it, or copy the board's own RENEGADE.DAT there"
                        : ": copy the board's own RENEGADE.DAT there, whole"));
        return failure;
      }
      case BoardProblem::readFailed:
        return Failure::of(*first.failure);
    }
  }
  ctx.layouts = board.layoutChoice->layouts;
  ctx.system = board.system;
  ctx.directories = *board.directories;
  return std::nullopt;
}

// One line before the editor opens without RENEGADE.DAT: the directory it
// names is the setting to mend first. It goes on the problem stream, with
// its hint, and the run goes on.
void warnOfMissingSystemFile(RunContext& ctx) {
  const std::string name = ctx.settings.renegadePath() + std::string(kSystemFileName);
  ConsoleText warning("`$warning: can't find ");
  warning.host(ctx.fs.hostPath(name).value_or(name)).coloured(" (setting A)`7");
  writeProblem(ctx.problemConsole(), warning,
               pathHint(ctx.fs, name, "looked for ", ": set the Renegade directory (A) in the editor that opens now"));
}

// The words the did-you-mean list may offer.
std::vector<std::string> offeredWords() {
  std::vector<std::string> words;
  for (const CommandRow& row : commandRows()) {
    if (row.offered()) words.emplace_back(row.word);
  }
  return words;
}

// A usage error names the word first, with the one it was likely meant to
// be, so that a typing mistake in a crontab shows at a glance.
void reportUnknownWord(Console& problems, const std::string& typed) {
  ConsoleText message("`@unknown word \"");
  message.host(shownArgument(typed)).coloured("\"");
  if (const std::optional<std::string> meant = nearestWord(typed, offeredWords())) {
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

// Writes the failure the run ended with to standard error, where nothing
// else is written, on one line; a failure there has nowhere left to go.
void reportOnErrorConsole(Console& errors, const Failure& failure) {
  try {
    for (char c : std::string_view("webtally: ")) errors.putChar(static_cast<std::uint8_t>(c));
    if (failure.ioReport) {
      reportFailure(errors, failure);
    } else {
      writeColoured(errors, "`@" + failure.problem.text.joined() + "`7 ", 1);
    }
  } catch (const ProcessExit&) {
  }
}

// The text of a failure's report run together, colour codes included.
std::string joinedReport(const Failure& failure) {
  return failure.ioReport ? failure.problem.text.joined() : "`@" + failure.problem.text.joined() + "`7 ";
}

// The actions of the commands.

RunEnd showVersion(const CommandCall& call) {
  // These texts end with their own line end: nothing follows them.
  writeColoured(call.services.console, std::string("`7webtally ") + kVersionText, 1);
  return {};
}

RunEnd showHelp(const CommandCall& call) {
  writeUsage(call.services.console);
  return {};
}

RunEnd runCheck(const CommandCall& call) { return RunEnd{runCheckCommand(*call.ctx)}; }

RunEnd runConfig(const CommandCall& call) {
  RunContext& ctx = *call.ctx;
  // The editor needs nothing from RENEGADE.DAT, and is where a wrong
  // directory of it is put right.
  if (const OpenedBoard board = openRunBoard(ctx); board.problem(BoardProblem::systemFileMissing)) {
    warnOfMissingSystemFile(ctx);
  } else if (std::optional<Failure> failure = adoptBoard(ctx, board)) {
    return RunEnd::of(std::move(*failure));
  }
  return runConfigCommand(ctx);
}

// A run that said all it had to: it leaves the console in light grey.
RunEnd quietEnd(Console& console) {
  writeColoured(console, "`7 ", 0);
  return {};
}

RunEnd answerRudeness(const CommandCall& call) {
  writeColoured(call.ctx->console, "`@same to you, fuckvosk!", 1);
  return quietEnd(call.ctx->console);
}

RunEnd buildOnePage(const CommandCall& call) {
  const PageOutcome outcome = generatePage(pageInputOf(*call.ctx), *call.page);
  if (outcome.kind == PageOutcome::Kind::failed) return RunEnd::of(outcome.failure);
  return quietEnd(call.ctx->console);
}

// Every page in turn; the first that fails ends the run.
RunEnd buildAllPages(const CommandCall& call) {
  const PageInput input = pageInputOf(*call.ctx);
  for (const PageKind* kind : allPages()) {
    const PageOutcome outcome = generatePage(input, *kind);
    if (outcome.kind == PageOutcome::Kind::failed) return RunEnd::of(outcome.failure);
  }
  return quietEnd(call.ctx->console);
}

RunEnd buildFeed(const CommandCall& call) {
  if (std::optional<Failure> failure = writeJsonFeed(pageInputOf(*call.ctx))) return RunEnd::of(std::move(*failure));
  return quietEnd(call.ctx->console);
}

// The commands besides the page words, in the order of the usage text.
constexpr CommandRow kOtherCommands[] = {
    {.word = "all", .needs = CommandNeeds::board, .run = buildAllPages, .usage = CommandUsage::pageWord},
    {.word = "config",
     .needs = CommandNeeds::settings,
     .run = runConfig,
     .usage = CommandUsage::ownLine,
     .usageLine = "       WEBTALLY `7config"},
    {.word = "check",
     .needs = CommandNeeds::settings,
     .run = runCheck,
     .usage = CommandUsage::ownLine,
     .usageLine = "`%       WEBTALLY `7check",
     .failureStatus = 1},
    {.word = "json",
     .needs = CommandNeeds::board,
     .run = buildFeed,
     .usage = CommandUsage::ownLine,
     .usageLine = "`%       WEBTALLY `7json"},
    {.word = "watch",
     .needs = CommandNeeds::settings,
     .run = runWatch,
     .usage = CommandUsage::ownLine,
     .usageLine = "`%       WEBTALLY `7watch `8[`7--poll seconds`8]`% (builds again what the board changes)",
     .takesOptions = true},
    {.word = "--help",
     .needs = CommandNeeds::nothing,
     .run = showHelp,
     .usage = CommandUsage::ownLine,
     .usageLine = "`%       WEBTALLY `7--help`% (this text) or `7--version",
     .alias = "-h"},
    {.word = "--version",
     .needs = CommandNeeds::nothing,
     .run = showVersion,
     .usage = CommandUsage::withAnother,
     .banner = false},
    {.word = "fuck", .needs = CommandNeeds::board, .run = answerRudeness, .usage = CommandUsage::hidden},
};

std::vector<CommandRow> makeCommandRows() {
  std::vector<CommandRow> rows;
  for (const PageKind* kind : pageKinds()) {
    rows.push_back({.word = kind->word,
                    .needs = CommandNeeds::board,
                    .run = buildOnePage,
                    .usage = CommandUsage::pageWord,
                    .page = kind});
  }
  rows.insert(rows.end(), std::begin(kOtherCommands), std::end(kOtherCommands));
  return rows;
}

// The command that `typed` names, in any letter case; nullptr for none.
const CommandRow* commandNamed(const std::string& typed) {
  const std::string word = upperCase(typed);
  for (const CommandRow& row : commandRows()) {
    if (upperCase(std::string(row.word)) == word || (!row.alias.empty() && upperCase(std::string(row.alias)) == word)) {
      return &row;
    }
  }
  return nullptr;
}

// Gives the run what its command needs, then runs it.
RunEnd runCommand(const CommandRow& row, Services services, std::span<const std::string> options) {
  SettingsRecord settings;
  if (std::optional<Failure> failure = loadSettings(services.fs, settings)) return RunEnd::of(std::move(*failure));
  RunContext ctx{services, settings, {}, {}};
  ctx.workingTemplatePath = ctx.settings.templatePath();
  if (row.needs == CommandNeeds::board) {
    if (std::optional<Failure> failure = openBoardAndOutput(ctx)) return RunEnd::of(std::move(*failure));
  }
  return row.run(CommandCall{.services = services, .ctx = &ctx, .page = row.page, .options = options});
}

// Runs the command, with the failures thrown where they happen (an I/O
// failure deep in a read or write, an interrupted editor) as the end of
// the run.
RunEnd runCatching(const CommandRow& row, Services services, std::span<const std::string> options = {}) {
  try {
    return runCommand(row, services, options);
  } catch (const ProcessExit& exit) {
    return RunEnd::of(Failure::of(exit));
  } catch (const FailureThrown& thrown) {
    return RunEnd::of(thrown.failure());
  }
}

// A command whose answer is a verdict (check) ends every failure, a
// settings file that cannot be read or memory running out included, with
// the status of its verdict "problem".
RunEnd runWithVerdict(const CommandRow& row, Services services) {
  RunEnd end;
  try {
    end = runCatching(row, services);
  } catch (const std::exception& e) {
    ConsoleText text("internal error: ");
    text.literal(e.what());
    return RunEnd::of(Failure{.problem = {std::move(text)}, .status = *row.failureStatus});
  }
  if (end.status != 0 && end.status != *row.failureStatus) {
    end.status = *row.failureStatus;
    if (end.failure) end.failure->status = end.status;
  }
  return end;
}

// Enters the directories of the leading "-C DIR" options in turn; the
// message of the usage error that one of them is, if any.
std::optional<ConsoleText> enterDirectories(const Services& services, const DirectoryOptions& options) {
  if (options.missingDirectory) return ConsoleText("`@-C wants a directory to run in`7");
  for (const std::string& directory : options.directories) {
    if (services.enterDirectory == nullptr || !services.enterDirectory(directory)) {
      ConsoleText message("`@can't run in ");
      message.host(shownArgument(directory)).coloured(": no such directory`7");
      return message;
    }
  }
  return std::nullopt;
}

}  // namespace

Failure missingOutputDirectory(RunContext& ctx) {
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
  return Failure{.problem = {ConsoleText("stats output directory doesn't exist!"), std::move(hint)}};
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

std::optional<Failure> openBoardAndOutput(RunContext& ctx) {
  if (std::optional<Failure> failure = adoptBoard(ctx, openRunBoard(ctx))) return failure;
  if (!ctx.fs.directoryExists(ctx.settings.outputPath())) return missingOutputDirectory(ctx);
  return std::nullopt;
}

std::span<const CommandRow> commandRows() {
  static const std::vector<CommandRow> rows = makeCommandRows();
  return rows;
}

void writeUsage(Console& console) {
  writeColoured(console, "`%usage: WEBTALLY `8<`7stat to generate`8>", 1);
  // The words that build pages, each in grey after a dark comma, the last
  // (every page) in white.
  std::vector<std::string_view> pageWords;
  for (const CommandRow& row : commandRows()) {
    if (row.usage == CommandUsage::pageWord) pageWords.push_back(row.word);
  }
  std::string words = "       `8(";
  for (std::size_t i = 0; i + 1 < pageWords.size(); ++i) words += "`7" + std::string(pageWords[i]) + "`8,";
  if (!pageWords.empty()) words += "`%" + std::string(pageWords.back()) + "`8)";
  writeColoured(console, words, 1);
  writeColoured(console, "`%or:", 1);
  for (const CommandRow& row : commandRows()) {
    if (row.usage == CommandUsage::ownLine) writeColoured(console, std::string(row.usageLine), 1);
  }
  writeColoured(console, "`%       WEBTALLY `7-C `8<`7dir`8> <`7word`8>`% runs any of these as if started in dir", 1);
  writeColoured(console, "`%see `7man webtally`% for the settings, the templates and the messages.", 1);
}

RunEnd runWebtally(const std::vector<std::string>& commandLine, Services services) {
  const DirectoryOptions options = takeDirectoryOptions(commandLine);
  if (std::optional<ConsoleText> wrong = enterDirectories(services, options)) {
    // As a word the program does not know: before any file is read, with
    // the usage text and the status of a wrong command line.
    writeBanner(services.console);
    writeColoured(services.problemConsole(), *wrong, 1);
    writeUsage(services.problemConsole());
    return RunEnd{2};
  }
  const std::vector<std::string>& args = options.rest;
  const CommandRow* row = commandNamed(args.empty() ? std::string("--help") : args.front());
  if (row == nullptr || row->banner) writeBanner(services.console);
  if (row == nullptr) {
    // A word the program does not know is answered before any file is
    // read, so a typing error in a crontab fails at once and loudly: the
    // usage text goes with the problems, and the status is the one shells
    // and cron take for a wrong command line.
    reportUnknownWord(services.problemConsole(), args.front());
    writeUsage(services.problemConsole());
    return RunEnd{2};
  }
  if (row->needs == CommandNeeds::nothing) return row->run(CommandCall{.services = services});
  if (row->takesOptions) return runCatching(*row, services, std::span(args).subspan(1));
  warnOfExtraWords(services.problemConsole(), args);
  return row->failureStatus ? runWithVerdict(*row, services) : runCatching(*row, services);
}

int reportEnd(Console& console, const RunEnd& end, bool atLineStart) {
  if (end.failure) reportFailure(console, *end.failure, atLineStart);
  return end.status;
}

int runAndReport(const std::vector<std::string>& args, Services services, const std::function<void()>& finishConsole,
                 Console* errorConsole) {
  ConsolePair consoles(services.console, services.problemConsole());
  // The status is settled before the failure is reported, in case writing
  // it fails; and the failure is kept until it has been written, so that it
  // can go elsewhere if it could not be.
  int status = 0;
  std::optional<Failure> unshown;
  try {
    RunEnd end;
    try {
      end = runWebtally(args, Services{consoles.out(), services.fs, services.env, services.clock, services.fullScreen,
                                       &consoles.problems(), services.enterDirectory, services.openWatcher});
    } catch (const ProcessExit& exit) {
      // The console failed before the command ran (the banner).
      end = RunEnd::of(Failure::of(exit));
    } catch (const std::exception& e) {
      // Anything unforeseen (memory exhausted, ...) still ends like a fatal
      // error, with a message instead of an abort.
      ConsoleText text("internal error: ");
      text.literal(e.what());
      end = RunEnd::of(Failure{.problem = {std::move(text)}});
    }
    status = end.status;
    if (end.failure) {
      // A failure is a problem. (The pair itself ends a line standard
      // output left open before a problem.)
      unshown = end.failure;
      reportFailure(consoles.problems(), *end.failure);
      unshown.reset();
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
      // A run ended by the console's failure would otherwise say it twice.
      if (unshown && joinedReport(*unshown) != failure.text()) reportOnErrorConsole(*errorConsole, *unshown);
      reportOnErrorConsole(*errorConsole, Failure::of(failure));
    }
  }
  return status;
}

}  // namespace webtally
