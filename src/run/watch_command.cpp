#include "run/watch_command.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/text_utils.h"
#include "colour/colour_writer.h"
#include "colour/path_hint.h"
#include "pages/generate_page.h"
#include "pages/json_feed.h"
#include "pages/page_kind.h"
#include "pages/page_plan.h"
#include "platform/watch_signals.h"
#include "run/rebuild_schedule.h"
#include "run/run_steps.h"
#include "run/settings_file.h"

namespace webtally {
namespace {

// Where the progress of the pages goes while watching: nowhere, since the
// watcher says one line per rebuild instead.
class SilentConsole : public Console {
 public:
  void putChar(std::uint8_t) override {}
  void lineEnd() override {}
  void setForeground(std::uint8_t v) override { attribute_.foreground = v; }
  void setBackground(std::uint8_t v) override { attribute_.background = v; }
  TextAttribute attribute() const override { return attribute_; }

 private:
  TextAttribute attribute_{};
};

// The name of the feed among the outputs; it writes users.json beside it.
constexpr std::string_view kFeedOutput = kBoardJsonName;

// One output of the watch: a page, or the feed.
struct WatchOutput {
  std::string name;
  // The page's kind; null for the feed.
  const PageKind* kind = nullptr;
  // The files it writes, to tell those written from those left as they were.
  std::vector<std::string> files;
};

// What one reading of the settings and the system record gives: what is
// built, which files each reads, and the host paths to watch.
struct WatchPlan {
  std::vector<WatchOutput> outputs;
  RebuildTable table;
  std::vector<std::string> paths;
  // The record size of each data file watched, by host path: a file whose
  // size is no whole number of records was caught mid-write.
  std::map<std::string, std::size_t> recordSizes;
};

std::string lastComponent(const std::string& name) {
  const std::size_t at = name.find_last_of("\\/");
  return at == std::string::npos ? name : name.substr(at + 1);
}

std::vector<std::string> allOutputNames(const WatchPlan& plan) {
  std::vector<std::string> names;
  for (const WatchOutput& output : plan.outputs) names.push_back(output.name);
  return names;
}

class PlanMaker {
 public:
  explicit PlanMaker(RunContext& ctx) : ctx_(ctx) {}

  // The plan of a board whose system record was read; `boardOpen` false
  // gives one that watches the settings and the system record alone, to
  // build everything once they are mended.
  WatchPlan make(bool boardOpen) {
    watchEverything(kSettingsFileName);
    watchEverything(ctx_.settings.systemFileName());
    if (boardOpen) addOutputs();
    plan_.table.outputs = allOutputNames(plan_);
    // The pages show the date; the feed shows none, but its month's top
    // lists start afresh with a new month.
    for (const WatchOutput& output : plan_.outputs) {
      (output.kind != nullptr ? plan_.table.daily : plan_.table.monthly).push_back(output.name);
    }
    return std::move(plan_);
  }

 private:
  void addOutputs() {
    const PageInput input = pageInputOf(ctx_);
    // The kept callers are webtally's own: a change to them is its own
    // doing, or a plain run's that read the same LASTON.DAT.
    const std::set<std::string> own = {input.keptCallers.name, input.keptCallers.formerName};
    std::vector<std::string> feedInputs;
    for (const PageKind* kind : allPages()) {
      const PagePlan page = planPage(input, *kind);
      if (page.verdict == PlanVerdict::absent) {
        // An optional page whose template comes later: then every plan is
        // made anew.
        watchEverything(page.pageTemplate);
        continue;
      }
      const std::string name = lastComponent(page.pageName);
      plan_.outputs.push_back({.name = name, .kind = kind, .files = {page.pageName}});
      for (const std::string& file : page.inputs) {
        if (own.contains(file) || isEverything(file)) continue;
        read(file, name);
        if (file != page.pageTemplate && file != page.rowTemplate) feedInputs.push_back(file);
      }
      if (!page.data.fileName.empty() && page.records->recordSize != nullptr) {
        if (const std::optional<std::string> path = ctx_.fs.hostPath(page.data.fileName)) {
          plan_.recordSizes[*path] = page.records->recordSize(page.data.layouts);
        }
      }
    }
    const std::string feed(kFeedOutput);
    plan_.outputs.push_back(
        {.name = feed,
         .kind = nullptr,
         .files = {ctx_.settings.outputPath() + feed, ctx_.settings.outputPath() + std::string(kUsersJsonName)}});
    for (const std::string& file : feedInputs) read(file, feed);
  }

  bool isEverything(const std::string& file) const {
    return file == kSettingsFileName || file == ctx_.settings.systemFileName();
  }

  WatchedInput* inputAt(const std::string& file) {
    const std::optional<std::string> path = ctx_.fs.hostPath(file);
    if (!path) return nullptr;
    for (WatchedInput& input : plan_.table.inputs) {
      if (input.name == *path) return &input;
    }
    plan_.paths.push_back(*path);
    plan_.table.inputs.push_back({.name = *path});
    return &plan_.table.inputs.back();
  }

  void watchEverything(const std::string& file) {
    if (WatchedInput* input = inputAt(file)) input->everything = true;
  }

  void read(const std::string& file, const std::string& output) {
    WatchedInput* input = inputAt(file);
    if (input == nullptr) return;
    if (std::find(input->outputs.begin(), input->outputs.end(), output) == input->outputs.end()) {
      input->outputs.push_back(output);
    }
  }

  RunContext& ctx_;
  WatchPlan plan_;
};

// "2027-01-03 14:05:09".
std::string momentStamp(const LocalMoment& at) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", at.date.year, at.date.month, at.date.day,
                at.time.hour, at.time.minute, at.time.second);
  return text;
}

// Names from outside, each a literal, between the program's commas.
ConsoleText& appendNames(ConsoleText& text, const std::vector<std::string>& names) {
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) text.coloured(", ");
    text.literal(names[i]);
  }
  return text;
}

// What called for a rebuild, as its line says it.
ConsoleText causeOf(const Rebuild& rebuild, bool first) {
  ConsoleText text;
  if (first) return text.coloured("first build");
  std::vector<std::string> names;
  for (const std::string& name : rebuild.changed) names.push_back(lastComponent(name));
  if (!names.empty()) appendNames(text, names).coloured(" changed");
  auto add = [&text, any = !names.empty()](const char* cause) mutable {
    text.coloured(any ? ", " : "").coloured(cause);
    any = true;
  };
  if (rebuild.newMonth) add("a new month");
  if (rebuild.newDay && !rebuild.newMonth) add("a new day");
  if (rebuild.retry) add("trying again");
  return text;
}

using SteadyClock = std::chrono::steady_clock;

WatchTime steadyNow() { return std::chrono::duration_cast<WatchTime>(SteadyClock::now().time_since_epoch()); }

// The seconds of "--poll SECONDS", or the message of a usage error.
struct WatchOptions {
  std::optional<int> pollSeconds;
  std::optional<ConsoleText> wrong;
};

WatchOptions parseOptions(std::span<const std::string> options) {
  WatchOptions parsed;
  // Each --poll takes the word after it as its value.
  for (std::size_t i = 0; i < options.size(); i += 2) {
    if (options[i] != "--poll") {
      parsed.wrong = ConsoleText("`@watch takes --poll SECONDS, not \"");
      parsed.wrong->host(shownArgument(options[i])).coloured("\"`7");
      return parsed;
    }
    int seconds = 0;
    const std::string value = i + 1 < options.size() ? options[i + 1] : std::string();
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), seconds);
    if (value.empty() || error != std::errc() || end != value.data() + value.size() || seconds < 1 || seconds > 3600) {
      parsed.wrong = ConsoleText("`@--poll wants a whole number of seconds from 1 to 3600, not \"");
      parsed.wrong->host(shownArgument(value)).coloured("\"`7");
      return parsed;
    }
    parsed.pollSeconds = seconds;
  }
  return parsed;
}

class Watch {
 public:
  Watch(const CommandCall& call, std::optional<int> pollSeconds)
      : ctx_(*call.ctx), services_(call.services), pollSeconds_(pollSeconds) {}

  RunEnd run() {
    std::unique_ptr<FileLock> lock = ctx_.fs.lockExclusive(kWatchLockName, std::chrono::milliseconds(0));
    if (lock == nullptr) return RunEnd::of(anotherWatcher());
    startFailure_ = startSession();
    if (std::optional<RunEnd> end = build(Rebuild{.outputs = allOutputNames(plan_)}, true)) return *end;
    openWatcher();
    for (;;) {
      if (std::optional<RunEnd> end = rebuildWhatIsDue()) return *end;
      const WatchWait wait = watcher_->waitForChanges(schedule_->untilNext(steadyNow(), ctx_.clock.now()));
      if (wait.woken) break;
      const WatchTime at = steadyNow();
      for (const std::string& name : wait.changed) schedule_->changed(name, at);
    }
    line(ConsoleText("stopped"));
    return {};
  }

 private:
  Failure anotherWatcher() {
    ConsoleText text("another webtally watch is watching this webtally.cfg");
    ConsoleText hint("`7it holds ");
    hint.host(ctx_.fs.hostPath(kWatchLockName).value_or(kWatchLockName))
        .coloured(": stop that one first, or run this one for another board's directory (webtally -C DIR watch)");
    return Failure{.problem = {std::move(text), std::move(hint)}};
  }

  // Reads the system record and plans what to build and watch. Gives what
  // keeps the board from being built (a missing system record, output
  // directory, ...): then its settings and system record are watched until
  // they are mended, and every rebuild reads them again.
  std::optional<Failure> startSession() {
    ctx_.workingTemplatePath = ctx_.settings.templatePath();
    std::optional<Failure> failure = openBoardAndOutput(ctx_);
    boardOpen_ = !failure;
    plan_ = PlanMaker(ctx_).make(boardOpen_ || ctx_.fs.fileExists(ctx_.settings.systemFileName()));
    schedule_.emplace(plan_.table, ctx_.clock.now().date);
    return failure;
  }

  void openWatcher() {
    signals_.reset();
    watcher_.reset();
    auto open = services_.openWatcher != nullptr ? services_.openWatcher : openFileWatcher;
    watcher_ = open(WatchRequest{.paths = plan_.paths, .pollSeconds = pollSeconds_});
    signals_ = std::make_unique<EndingSignalsWake>(*watcher_);
    ConsoleText text;
    line(text.literal(watcher_->method().reason)
             .coloured(", " + std::to_string(plan_.paths.size()) + " files and directories"));
  }

  std::optional<RunEnd> rebuildWhatIsDue() {
    while (std::optional<Rebuild> rebuild = schedule_->due(steadyNow(), ctx_.clock.now())) {
      if (std::optional<RunEnd> end = build(*rebuild, false)) return end;
    }
    return std::nullopt;
  }

  // Builds `rebuild`'s outputs and says so on one line; a failure is told
  // and tried again later. Gives how the watch ends where it cannot go on.
  std::optional<RunEnd> build(const Rebuild& rebuild, bool first) {
    const WatchTime started = steadyNow();
    const LocalMoment wall = ctx_.clock.now();
    std::optional<Failure> failure;
    std::vector<std::string> outputs = rebuild.outputs;
    if (first) {
      failure = std::exchange(startFailure_, std::nullopt);
    } else if (rebuild.readSettings || !boardOpen_) {
      // The settings stay as they were until new ones are read whole.
      SettingsRecord settings;
      failure = loadSettings(ctx_.fs, settings);
      if (!failure) {
        ctx_.settings = settings;
        failure = startSession();
        openWatcher();
        outputs = allOutputNames(plan_);
      }
    }
    // An output directory that went away may come back (a mount, a move);
    // one still missing at the try a minute later is gone for good.
    if (ctx_.fs.directoryExists(ctx_.settings.outputPath())) {
      outputMissingSince_.reset();
    } else if (!outputMissingSince_) {
      outputMissingSince_ = started;
    } else if (started - *outputMissingSince_ >= RebuildTiming{}.retry) {
      return RunEnd::of(missingOutputDirectory(ctx_));
    }
    std::vector<std::string> written;
    std::vector<std::string> unchanged;
    if (!failure) failure = buildOutputs(outputs, written, unchanged);
    const long long ms = (steadyNow() - started).count();
    ConsoleText text = causeOf(rebuild, first);
    text.coloured(": ");
    if (failure) {
      reportFailure(ctx_.problemConsole(), *failure);
      schedule_->failed(Rebuild{.changed = rebuild.changed, .outputs = outputs, .readSettings = rebuild.readSettings},
                        steadyNow());
      text.coloured("failed, the old pages stay; trying again with the next change or in a minute");
    } else {
      text.coloured("written ");
      if (written.empty()) text.coloured("none");
      appendNames(text, written);
      if (!unchanged.empty()) appendNames(text.coloured("; as they were "), unchanged);
    }
    line(text.coloured(" (" + std::to_string(ms) + " ms)"), wall);
    readAgainWhatWasMidRecord(rebuild.changed);
    return std::nullopt;
  }

  // A data file caught in the middle of a record is read again after the
  // next quiet time: once, so that a file cut short for good does not keep
  // the watcher busy.
  void readAgainWhatWasMidRecord(const std::vector<std::string>& changed) {
    for (const std::string& path : changed) {
      const auto size = plan_.recordSizes.find(path);
      if (size == plan_.recordSizes.end() || size->second == 0) continue;
      const std::unique_ptr<FileStamps> stamps = hostFileStamps();
      const std::optional<FileStamp> stamp = stamps->stampOf(path);
      const bool whole = !stamp || stamp->size % size->second == 0;
      if (whole) {
        readAgain_.erase(path);
      } else if (readAgain_.insert(path).second) {
        schedule_->changed(path, steadyNow());
      }
    }
  }

  std::optional<Failure> buildOutputs(const std::vector<std::string>& names, std::vector<std::string>& written,
                                      std::vector<std::string>& unchanged) {
    // The pages' progress goes nowhere, their problems where the run's go.
    SilentConsole silent;
    const PageInput shown = pageInputOf(ctx_);
    const PageInput input{.console = silent,
                          .fs = shown.fs,
                          .settings = shown.settings,
                          .system = shown.system,
                          .layouts = shown.layouts,
                          .today = shown.today,
                          .zoneOffsetHours = shown.zoneOffsetHours,
                          .boardZone = shown.boardZone,
                          .templatePath = shown.templatePath,
                          .problems = &ctx_.problemConsole(),
                          .directories = shown.directories,
                          .updateTime = shown.updateTime,
                          .keptCallers = shown.keptCallers,
                          .rowSharing = shown.rowSharing};
    std::optional<Failure> failure;
    for (const WatchOutput& output : plan_.outputs) {
      if (std::find(names.begin(), names.end(), output.name) == names.end()) continue;
      std::vector<std::optional<FileStamp>> before;
      for (const std::string& file : output.files) before.push_back(ctx_.fs.stamp(file));
      if (output.kind != nullptr) {
        const PageOutcome outcome = generatePage(input, *output.kind);
        if (outcome.kind == PageOutcome::Kind::failed && !failure) failure = outcome.failure;
      } else if (std::optional<Failure> feedFailure = writeJsonFeed(input); feedFailure && !failure) {
        failure = std::move(feedFailure);
      }
      for (std::size_t i = 0; i < output.files.size(); ++i) {
        const std::optional<FileStamp> after = ctx_.fs.stamp(output.files[i]);
        if (!after) continue;
        (after == before[i] ? unchanged : written).push_back(lastComponent(output.files[i]));
      }
    }
    return failure;
  }

  void line(const ConsoleText& text) { line(text, ctx_.clock.now()); }
  void line(const ConsoleText& text, const LocalMoment& at) {
    ConsoleText shown("`7" + momentStamp(at) + " ");
    writeColoured(services_.console, shown.append(text), 1);
    services_.console.flush();
  }

  RunContext& ctx_;
  Services services_;
  std::optional<int> pollSeconds_;
  bool boardOpen_ = false;
  WatchPlan plan_;
  std::optional<RebuildSchedule> schedule_;
  std::unique_ptr<FileWatcher> watcher_;
  std::unique_ptr<EndingSignalsWake> signals_;
  std::optional<WatchTime> outputMissingSince_;
  // What kept the first session from building, told with the first build.
  std::optional<Failure> startFailure_;
  std::set<std::string> readAgain_;
};

}  // namespace

RunEnd runWatch(const CommandCall& call) {
  const WatchOptions options = parseOptions(call.options);
  if (options.wrong) {
    writeColoured(call.services.problemConsole(), *options.wrong, 1);
    writeUsage(call.services.problemConsole());
    return RunEnd{2};
  }
  return Watch(call, options.pollSeconds).run();
}

}  // namespace webtally
