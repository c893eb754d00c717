#include "run/check_command.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/dos_line_reader.h"
#include "base/process_exit.h"
#include "base/text_utils.h"
#include "bbsdata/board_directory.h"
#include "bbsdata/kept_callers.h"
#include "bbsdata/record_stream.h"
#include "console/colour_writer.h"
#include "datetime/date_text.h"
#include "datetime/time_zone.h"
#include "pages/generate_page.h"
#include "pages/json_feed.h"
#include "pages/listed_records.h"
#include "pages/page_input.h"
#include "pages/page_kind.h"
#include "pages/page_records.h"
#include "pages/template_expansion.h"
#include "run/board_layouts.h"

namespace webtally {
namespace {

// Whether `inner`, the text between "<!--" and "-->", makes the comment
// look like a tag. A comment with a space in it ("<!-- menu -->") is an
// ordinary HTML comment and left alone; one without ("<!--usrname-->") is
// what a mistyped tag looks like, and a template with one would show it
// unfilled, in silence.
bool tagLike(std::string_view inner) {
  if (inner.empty()) return false;
  for (char c : inner) {
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v' || c == '<' || c == '>') {
      return false;
    }
  }
  return true;
}

// The tag-like comments of `line`, from each "<!--" to the next "-->".
std::vector<std::string> tagsOfLine(const std::string& line) {
  std::vector<std::string> tags;
  for (std::size_t at = line.find("<!--"); at != std::string::npos; at = line.find("<!--", at + 4)) {
    const std::size_t end = line.find("-->", at + 4);
    if (end == std::string::npos) break;
    if (tagLike(std::string_view(line).substr(at + 4, end - at - 4))) tags.push_back(line.substr(at, end + 3 - at));
  }
  return tags;
}

// "1 record", "2 records".
std::string counted(std::int64_t count, const std::string& noun) {
  return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

bool holds(const std::vector<std::string_view>& tags, std::string_view tag) {
  for (std::string_view known : tags) {
    if (known == tag) return true;
  }
  return false;
}

// The tag of `known` that `typed` most likely was meant to be: one slip
// away from a short tag, two from a longer one, between the "<!--" and
// "-->"; nothing when none is that close.
std::optional<std::string_view> nearestTag(std::string_view typed, const std::vector<std::string_view>& known) {
  const auto inner = [](std::string_view tag) { return tag.substr(4, tag.size() - 7); };
  std::optional<std::string_view> nearest;
  std::size_t best = 0;
  for (std::string_view tag : known) {
    if (tag.size() < 7 || typed.size() < 7) continue;
    const std::size_t distance = typingDistance(inner(typed), inner(tag));
    const std::size_t allowed = inner(tag).size() <= 4 ? 1 : 2;
    if (distance > allowed || (nearest && distance >= best)) continue;
    nearest = tag;
    best = distance;
  }
  return nearest;
}

std::vector<std::string_view> rowTagsOf(const PageKind& kind) {
  std::vector<std::string_view> tags;
  for (const TagDef& def : kind.tags) tags.push_back(def.tag);
  return tags;
}

class Check {
 public:
  explicit Check(RunContext& ctx) : ctx_(ctx) {}

  int run() {
    showSettings();
    const bool systemRead = readSystemRecord();
    const PageInput input{.console = ctx_.console,
                          .fs = ctx_.fs,
                          .settings = ctx_.settings,
                          .system = ctx_.system,
                          .layouts = ctx_.layouts,
                          .zoneOffsetHours = zoneOffsetHours(ctx_.env),
                          .templatePath = ctx_.workingTemplatePath,
                          .directories = &ctx_.directories,
                          .keptCallers = keptCallersFiles(ctx_.fs, ctx_.env)};
    outputFound_ = ctx_.fs.directoryExists(ctx_.settings.outputPath());
    for (const PageKind* kind : pageKinds()) checkPage(input, *kind, systemRead);
    checkIndexPage(input);
    checkFeed(input);
    checkOutputDirectory();
    if (problems_ == 0) {
      writeColoured(ctx_.console, "`0every page would be built.`7", 1);
      return 0;
    }
    writeColoured(ctx_.problemConsole(), "`@" + counted(problems_, "problem") + " found.`7", 1);
    return 1;
  }

 private:
  // `text` and then where `name` is on this machine.
  ConsoleText where(ConsoleText text, const std::string& name) {
    if (const std::optional<std::string> path = ctx_.fs.hostPath(name)) return text.host(*path);
    const std::string drive = name.size() >= 2 && name[1] == ':' ? upperCase(name.substr(0, 1)) : "?";
    return text.coloured("(drive " + drive + ": is not mapped: set WEBTALLY_DRIVE_" + drive + ")");
  }

  void show(const ConsoleText& text) { writeColoured(ctx_.console, text, 1); }

  // A normal state of a board that a sysop may want to know of.
  void note(const ConsoleText& text) {
    ConsoleText line("`7  note: ");
    line.append(text);
    show(line);
  }

  // A problem goes to the problem stream (standard error), so that
  // "webtally check >/dev/null" in cron still tells it.
  void problem(const ConsoleText& text) {
    ++problems_;
    ConsoleText line("`@  problem: ");
    line.append(text);
    writeColoured(ctx_.problemConsole(), line.coloured("`7"), 1);
  }

  // A problem with the hint the run gives it, on the line below.
  void problem(const ConsoleText& message, const ConsoleText& hint) {
    ConsoleText text;
    for (const ConsoleText::Piece& piece : message.pieces()) {
      if (piece.host) {
        text.host(piece.text);
      } else if (piece.literal) {
        text.literal(piece.text);
      } else {
        std::string coloured = piece.text;
        if (coloured.rfind("`@", 0) == 0) coloured.erase(0, 2);
        text.coloured(coloured);
      }
    }
    problem(text);
    ConsoleText line("`7    ");
    line.append(hint);
    writeColoured(ctx_.problemConsole(), line, 1);
  }

  // A fatal report of the run as a problem line: its message without the
  // colour of a fatal error and the blank after it.
  void problem(const ProcessExit& failure) {
    ConsoleText text;
    for (const ConsoleText::Piece& piece : failure.message().pieces()) {
      if (piece.host) {
        text.host(piece.text);
      } else if (piece.literal) {
        text.literal(piece.text);
      } else if (piece.text != "`@" && piece.text != "`7 ") {
        std::string words = piece.text;
        if (words.rfind("`@", 0) == 0) words.erase(0, 2);
        if (words.size() >= 3 && words.compare(words.size() - 3, 3, "`7 ") == 0) words.resize(words.size() - 3);
        text.coloured(words);
      }
    }
    problem(text);
  }

  // A directory setting: as written (as the system names it where it is
  // UTF-8, as webtally-setup writes it; a byte that is no UTF-8 as its code
  // page 437 glyph), where it is, and whether it is there.
  void showDirectory(std::string_view label, const std::string& name) {
    ConsoleText text = where(ConsoleText("`7  ").coloured(label).host(name).coloured(" = "), name);
    show(text.coloured(ctx_.fs.directoryExists(name) ? "  `0found`7" : "  `@missing`7"));
  }

  void showSettings() {
    show(where(ConsoleText("`%settings `7"), kSettingsFileName));
    showDirectory("path to RENEGADE.DAT  ", ctx_.settings.renegadePath());
    showDirectory("output directory      ", ctx_.settings.outputPath());
    showDirectory("template path         ", ctx_.settings.templatePath());
    show(ConsoleText("`7  last callers length   " + intToText(ctx_.settings.lastCallersLength())));
    show(ConsoleText("`7  daily stats length    " + intToText(ctx_.settings.dailyStatsLength())));
  }

  // Reads the system record as a run would, and tells which layout the
  // board's files are read with. False when there is no system record to
  // find the data files by.
  bool readSystemRecord() {
    const std::string name = ctx_.settings.systemFileName();
    if (!ctx_.fs.fileExists(name)) {
      problem(where(ConsoleText("RENEGADE.DAT not found: "), name));
      return false;
    }
    try {
      const auto file = ctx_.fs.openRead(name);
      const std::uint64_t size = file->size();
      const LayoutChoice choice = chooseBoardLayouts(ctx_.env, size);
      if (choice.unknownName) {
        ConsoleText unknown;
        appendUnknownLayout(unknown, ctx_.env);
        problem(unknown);
      }
      ctx_.layouts = choice.layouts;
      ConsoleText layoutLine("`%layout `7");
      layoutLine.coloured(choice.reason);
      show(layoutLine);
      if (size < ctx_.layouts->system.size) {
        problem(ConsoleText("RENEGADE.DAT is " + std::to_string(size) + " bytes, too short for a system record of " +
                            std::to_string(ctx_.layouts->system.size)));
        return false;
      }
      ctx_.system = SystemRecord(ctx_.layouts->system);
      readFirstRecord(*file, name, ctx_.system.bytes());
    } catch (const ProcessExit& failure) {
      problem(ConsoleText().literal(failure.text()));
      return false;
    }
    ctx_.directories = findBoardDirectories(ctx_.fs, ctx_.system, ctx_.settings.renegadePath());
    showBoardDirectory("data directory        ", ctx_.directories.data);
    showBoardDirectory("node data directory   ", ctx_.directories.nodes);
    return true;
  }

  // A directory of RENEGADE.DAT: as stored, where it was found and why.
  void showBoardDirectory(std::string_view label, const BoardDirectory& dir) {
    const std::string systemDirectory = ctx_.fs.hostPath(ctx_.settings.renegadePath()).value_or("");
    ConsoleText text = ConsoleText("`7  ").coloured(label).literal(dir.stored).coloured(" = ");
    if (dir.how == FoundHow::nowhere && ctx_.fs.deniesSearch(dir.name)) {
      // There, but closed to this user: each page that reads from it says
      // so, as the run does.
      show(where(text, dir.name).coloured("  `@access denied`7"));
      return;
    }
    if (dir.how == FoundHow::nowhere) {
      show(where(text, dir.name).coloured("  `@missing`7"));
      problem(ConsoleText().literal(dir.stored).coloured(" ").literal(foundText(dir, systemDirectory)));
      return;
    }
    text = where(text, dir.name).coloured("  `0found`7");
    if (dir.how == FoundHow::belowSystemDirectory) {
      // "found below RENEGADE.DAT's directory (drive C: is not mapped)"
      text.coloured(" ").literal(foundText(dir, systemDirectory).substr(std::string_view("found ").size()));
    }
    show(text);
  }

  void checkPage(const PageInput& input, const PageKind& kind, bool systemRead) {
    const std::string prefix = ctx_.settings.text(kind.prefixField);
    show(ConsoleText("`%").coloured(kind.word).coloured("`7 (prefix ").literal(prefix).coloured(")"));
    const bool dataFound = systemRead && checkData(input, kind);
    const std::string base = ctx_.workingTemplatePath + prefix;
    const std::vector<std::string_view> rowTags = rowTagsOf(kind);
    std::vector<std::string_view> pageTags = pageTagNames();
    pageTags.push_back(kListTag);
    // A page-wide tag of this kind alone (the history's busiest day).
    if (!kind.listedMaximum.tag.empty()) pageTags.push_back(kind.listedMaximum.tag);
    if (const auto lines = templateLines("page template  ", base + ".hta")) {
      if (!anyLineHolds(*lines, kListTag)) {
        problem(ConsoleText()
                    .literal(prefix + ".hta")
                    .coloured(" has no " + std::string(kListTag) + ": the page would list nothing"));
      }
      checkTags(*lines, prefix + ".hta", pageTags, rowTags, [&](const std::string& tag) -> std::string {
        if (holds(rowTags, tag)) return " is a row tag: only the row template (.htt) fills it";
        return " is no tag of a " + std::string(kind.word) + " page template: it would stay in the page";
      });
    }
    if (const auto lines = templateLines("row template   ", base + ".htt")) {
      checkTags(*lines, prefix + ".htt", rowTags, pageTags, [&](const std::string& tag) -> std::string {
        if (holds(pageTags, tag)) return " is a page-wide tag: only the page template (.hta) fills it";
        return " is no tag of a " + std::string(kind.word) + " row: it would stay in the page";
      });
    }
    show(where(ConsoleText("`7  page           "), pageFileName(input, prefix)));
    // What the run checks before it writes the page, where the run would
    // get that far: with the data file there (a missing one is skipped)
    // and the output directory (without it the run writes no page).
    if (dataFound && outputFound_) refusedIfThrows([&] { checkBeforeWriting(input, kind); });
  }

  // The front page, only where its page template is there: both its
  // templates are optional. Its rows are the last callers'.
  void checkIndexPage(const PageInput& input) {
    const std::string prefix(kIndexPrefix);
    const std::string base = ctx_.workingTemplatePath + prefix;
    if (!ctx_.fs.fileExists(base + ".hta")) return;
    show(ConsoleText("`%front page`7 (INDEX)"));
    const PageKind& kind = kLastCallersPage;
    const std::vector<std::string_view> rowTags = rowTagsOf(kind);
    std::vector<std::string_view> pageTags = pageTagNames();
    pageTags.push_back(kListTag);
    if (const auto lines = templateLines("page template  ", base + ".hta")) {
      checkTags(*lines, prefix + ".hta", pageTags, rowTags, [&](const std::string& tag) -> std::string {
        if (holds(rowTags, tag)) return " is a row tag: only the row template (.htt) fills it";
        return " is no tag of the front page's template: it would stay in the page";
      });
    }
    if (ctx_.fs.fileExists(base + ".htt")) {
      if (const auto lines = templateLines("row template   ", base + ".htt")) {
        checkTags(*lines, prefix + ".htt", rowTags, pageTags, [&](const std::string& tag) -> std::string {
          if (holds(pageTags, tag)) return " is a page-wide tag: only the page template (.hta) fills it";
          return " is no tag of a " + std::string(kind.word) + " row: it would stay in the page";
        });
      }
    }
    show(where(ConsoleText("`7  page           "), pageFileName(input, prefix)));
    if (outputFound_) refusedIfThrows([&] { checkBeforeWritingIndexPage(input); });
  }

  // The feed's files, which "webtally json" writes into the output
  // directory, checked as the run checks them.
  void checkFeed(const PageInput& input) {
    show(ConsoleText("`%json`7 (feed)"));
    for (const std::string_view file : {kBoardJsonName, kUsersJsonName}) {
      const std::string name = ctx_.settings.outputPath() + std::string(file);
      show(where(ConsoleText("`7  feed file      "), name));
      if (outputFound_) refusedIfThrows([&] { checkBeforeWritingFile(input, name); });
    }
  }

  // Runs `step`, one of the run's checks before a write; what it ends
  // with is a problem.
  template <typename Step>
  void refusedIfThrows(Step step) {
    try {
      step();
    } catch (const ProcessExit& failure) {
      problem(failure);
      pageRefused_ = true;
    }
  }

  // The data file a run would read, its records and how many are listed.
  // False when the run would skip the page (a file it cannot do without
  // is missing); a missing optional file still makes a page.
  bool checkData(const PageInput& input, const PageKind& kind) {
    PageData data = findPageData(input, kind);
    if (std::optional<DataProblem> unreadable = unreadableData(input, kind, data)) {
      // What the run says, and where it would skip the page, no page is
      // checked.
      problem(unreadable->message);
      return false;
    }
    const bool kept = listsKeptCallers(input, kind);
    if (kept) showKeptCallers(input);
    if (data.fileName.empty()) {
      ConsoleText text = where(ConsoleText("data file not found: "), data.directory + std::string(kind.fileName));
      BbsLayouts layouts = *input.layouts;
      if (!kind.linked.fileName.empty() && kind.linked.adopt(layouts)) {
        text = where(text.coloured(", nor "), data.directory + std::string(kind.linked.fileName));
      }
      if (kind.emptyText.empty()) {
        problem(text);
        return false;
      }
      // A new board has no calls yet, a single-node board no node file:
      // the page is built with an empty list.
      note(text.coloured(kept ? ": the page lists the kept callers" : ": the page lists none"));
      if (!kept) return true;
    }
    try {
      const std::string name = data.fileName;
      auto file = openPageRecords(input, kind, data, KeptCallersUse::look);
      const std::size_t recordSize = kind.recordSize(data.layouts);
      RecordStream records(*file, recordSize, name);
      std::int64_t listed = 0;
      forEachListed(kind, ctx_.settings, data.layouts, records, data.listing,
                    [&](std::int64_t, RecordBytes) { ++listed; });
      if (!name.empty()) {
        const std::int64_t own = static_cast<std::int64_t>(ctx_.fs.openRead(name)->size() / recordSize);
        show(where(ConsoleText("`7  data file      "), name)
                 .coloured(": " + counted(own, "record") + " of " + std::to_string(recordSize) + " bytes" +
                           (data.listing == Listing::linked ? " (linked)" : "") +
                           (kept ? ", " + counted(records.recordCount(), "record") + " with the kept ones" : "") +
                           ", " + std::to_string(listed) + " listed"));
      } else {
        show(ConsoleText("`7  listed         " + std::to_string(listed) + " of the kept callers"));
      }
    } catch (const ProcessExit& failure) {
      problem(ConsoleText().literal(failure.text()));
    }
    return true;
  }

  // The calls kept across the BBS's nightly emptying of LASTON.DAT: where
  // they are, what they hold, and the check a run makes before it writes
  // them.
  void showKeptCallers(const PageInput& input) {
    const KeptCallersFiles& files = input.keptCallers;
    if (const std::optional<KeptCallersProblem> place = keptCallersPlaceProblem(input)) {
      show(ConsoleText("`7  kept callers   nowhere"));
      problem(place->message, place->hint);
      return;
    }
    const LastCallerLayout& layout = input.layouts->lastCallers;
    const KeptCallers kept =
        readKeptCallers(ctx_.fs, files.name, layout, keptCallersLimit(ctx_.settings.lastCallersLength()));
    ConsoleText text = where(ConsoleText("`7  kept callers   "), files.name).coloured(": ");
    if (!kept.readFailure.empty()) {
      show(text.coloured("unreadable"));
      problem(ConsoleText("can't read the kept callers: ").literal(kept.readFailure),
              ConsoleText("`7the run leaves the file as it is and lists LASTON.DAT's callers alone; let the user "
                          "webtally runs as read and write it"));
    } else if (!kept.present) {
      show(text.coloured("none yet (the next run makes it)"));
    } else {
      const std::size_t size = layout.size;
      const std::int64_t count = static_cast<std::int64_t>(kept.records.size() / size);
      text.coloured(counted(count, "caller"));
      if (count > 0) {
        const LastCallerView first(RecordBytes(kept.records.data(), size), layout);
        std::string since;
        appendStamp(since, first.number(LastCallerField::logonTime), StampStyle::stamp, input.zoneOffsetHours);
        text.coloured(" since " + since);
      }
      show(text);
    }
    if (!kept.damage.empty()) {
      note(where(ConsoleText(), files.name)
               .coloured(" is damaged (")
               .literal(kept.damage)
               .coloured("): the next run sets it aside as ")
               .host(ctx_.fs.hostPath(files.asideName()).value_or(files.asideName()))
               .coloured(" and keeps the calls that can be read"));
    }
    if (ctx_.fs.fileExists(files.formerName)) {
      note(where(ConsoleText("the calls kept in "), files.formerName)
               .coloured(" are taken in by the next run, and that file removed"));
      // Removing it takes what a new file there takes: a directory that
      // lets the user change it.
      try {
        ctx_.fs.createReplacing(files.formerName, LinkHandling::replaceLink).reset();
      } catch (const ProcessExit& failure) {
        problem(where(ConsoleText("can't remove "), files.formerName).coloured(": ").literal(failure.text()),
                formerKeptCallersHint(input));
      }
    }
    // What would stop the run's write stops it here: the file made and
    // dropped unfinished, or, before its directory is there, a file in the
    // nearest directory that is.
    try {
      std::string probe = files.name;
      const char separator = files.name.find('\\') != std::string::npos ? '\\' : '/';
      for (std::string directory = files.directory; !ctx_.fs.directoryExists(directory);) {
        const std::size_t slash = directory.find_last_of("/\\");
        if (slash == std::string::npos || slash == 0) break;
        directory.resize(slash);
        probe = directory + separator + "webtally-probe";
      }
      ctx_.fs.createReplacing(probe, LinkHandling::replaceLink).reset();
    } catch (const ProcessExit& failure) {
      const KeptCallersProblem unwritable = keptCallersWriteProblem(input, failure);
      problem(unwritable.message, unwritable.hint);
    }
  }

  // The lines of a template, after a line naming it; nothing when it
  // cannot be read (a problem, said here).
  std::optional<std::vector<std::string>> templateLines(std::string_view label, const std::string& name) {
    show(where(ConsoleText("`7  ").coloured(label), name));
    if (!ctx_.fs.fileExists(name)) {
      problem(where(ConsoleText(std::string(label.substr(0, label.find("  "))) + " not found: "), name));
      return std::nullopt;
    }
    try {
      auto file = ctx_.fs.openRead(name);
      return DosLineReader::readAll(*file);
    } catch (const ProcessExit& failure) {
      problem(ConsoleText().literal(failure.text()));
      return std::nullopt;
    }
  }

  static bool anyLineHolds(const std::vector<std::string>& lines, std::string_view text) {
    for (const std::string& line : lines) {
      if (line.find(text) != std::string::npos) return true;
    }
    return false;
  }

  // Each tag-like comment of the template that is not one of `known`, once,
  // at the line it is first found on; one that is no tag of the other
  // template (`elsewhere`) either with the known tag it likely was meant
  // to be.
  template <typename Why>
  void checkTags(const std::vector<std::string>& lines, const std::string& fileName,
                 const std::vector<std::string_view>& known, const std::vector<std::string_view>& elsewhere, Why why) {
    std::set<std::string> told;
    for (std::size_t index = 0; index < lines.size(); ++index) {
      for (const std::string& tag : tagsOfLine(lines[index])) {
        if (holds(known, tag) || !told.insert(tag).second) continue;
        ConsoleText text = ConsoleText()
                               .literal(fileName)
                               .coloured(" line " + std::to_string(index + 1) + ": ")
                               .literal(tag)
                               .coloured(why(tag));
        if (const std::optional<std::string_view> meant =
                holds(elsewhere, tag) ? std::nullopt : nearestTag(tag, known)) {
          text.coloured(" (did you mean ").literal(std::string(*meant)).coloured("?)");
        }
        problem(text);
      }
    }
  }

  // Whether the output directory is there; each page's own write was
  // checked with the page.
  void checkOutputDirectory() {
    const std::string directory = ctx_.settings.outputPath();
    if (!outputFound_) {
      problem(where(ConsoleText("output directory not found: "), directory));
      return;
    }
    if (!pageRefused_) show(where(ConsoleText("`%output `7pages can be written in "), directory));
  }

  RunContext& ctx_;
  int problems_ = 0;
  bool outputFound_ = false;
  bool pageRefused_ = false;
};

}  // namespace

void runCheckCommand(RunContext& ctx) {
  const int status = Check(ctx).run();
  throw ProcessExit(status, "`7", 0, ProcessExit::Style::coloured);
}

}  // namespace webtally
