#include "run/check_command.h"

#include <algorithm>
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
#include "bbsdata/board_opener.h"
#include "bbsdata/kept_callers.h"
#include "bbsdata/record_stream.h"
#include "bbsdata/settings_fields.h"
#include "colour/colour_writer.h"
#include "datetime/date_text.h"
#include "datetime/time_zone.h"
#include "pages/json_feed.h"
#include "pages/kept_callers_step.h"
#include "pages/listed_records.h"
#include "pages/output_writer.h"
#include "pages/page_input.h"
#include "pages/page_kind.h"
#include "pages/page_plan.h"
#include "pages/page_records.h"
#include "pages/template_expansion.h"

namespace webtally {
namespace {

// Whether `inner`, the text between "<!--" and "-->", makes the comment
// look like a tag. A comment with a space in it ("<!-- menu -->") is an
// ordinary HTML comment and left alone; one without ("<!--usrname-->") is
// what a mistyped tag looks like, and a template with one would show it
// unfilled, in silence.
bool tagLike(std::string_view inner) {
  // "<!---->" has nothing inside; the loop below would find no bad character in it and call it a
  // tag.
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
  // The search goes on just after the "<!--", not after the "-->", so a tag inside a badly closed
  // comment is still found. In "<!--x <!--username-->" the comment at 0 is rejected for its space,
  // and the one at 6 gives "<!--username-->".
  for (std::size_t at = line.find("<!--"); at != std::string::npos; at = line.find("<!--", at + 4)) {
    const std::size_t end = line.find("-->", at + 4);
    // With no "-->" left, later openings on this line cannot be closed either. A comment that ends
    // on another line is not looked at.
    if (end == std::string::npos) break;
    // The inner text leaves out both marks, the stored tag keeps them: "<!--username-->" at 0 has
    // its end at 12, so 8 characters are judged and 15 are kept.
    if (tagLike(std::string_view(line).substr(at + 4, end - at - 4))) tags.push_back(line.substr(at, end + 3 - at));
  }
  return tags;
}

// "1 record", "2 records".
std::string counted(std::int64_t count, const std::string& noun) {
  return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

bool holds(const std::vector<std::string_view>& tags, std::string_view tag) {
  // The comparison is exact, so "<!--USERNAME-->" does not count as "<!--username-->".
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
  for (const TagDef& def : rowTags(kind)) tags.push_back(def.tag);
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
    for (const PageKind* kind : allPages()) checkPage(input, *kind, systemRead);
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
  void problem(const Problem& found) {
    problem(found.text);
    ConsoleText line("`7    ");
    line.append(found.hint);
    writeColoured(ctx_.problemConsole(), line, 1);
  }

  // A directory setting: as written (as the system names it where it is
  // UTF-8, as webtally-setup writes it; a byte that is no UTF-8 as its code
  // page 437 glyph), where it is, and whether it is there.
  void showDirectory(std::string_view label, const std::string& name) {
    ConsoleText text = where(ConsoleText("`7  ").coloured(label).host(name).coloured(" = "), name);
    show(text.coloured(ctx_.fs.directoryExists(name) ? "  `0found`7" : "  `@missing`7"));
  }

  // Each setting the list shows, its label in a column of its own.
  void showSettings() {
    show(where(ConsoleText("`%settings `7"), kSettingsFileName));
    for (const SettingDescription& setting : kSettingDescriptions) {
      if (setting.checkLabel.empty()) continue;
      std::string label(setting.checkLabel);
      label.resize(std::max<std::size_t>(label.size() + 2, 22), ' ');
      if (setting.kind == SettingKind::directory) {
        showDirectory(label, ctx_.settings.text(setting.field));
      } else {
        show(ConsoleText("`7  " + label + intToText(ctx_.settings.number(setting.field))));
      }
    }
  }

  // Opens the board as a run would, and tells which layout the board's
  // files are read with. False when there is no system record to find the
  // data files by.
  bool readSystemRecord() {
    const OpenedBoard board = openBoard(ctx_.fs, ctx_.env, ctx_.settings.renegadePath());
    if (board.problem(BoardProblem::systemFileMissing)) {
      problem(where(ConsoleText(std::string(kSystemFileName) + " not found: "), board.systemFile));
      return false;
    }
    if (!board.layoutChoice) {
      problem(ConsoleText().literal(board.problem(BoardProblem::readFailed)->failure->text()));
      return false;
    }
    if (board.problem(BoardProblem::unknownLayoutName)) {
      ConsoleText unknown;
      appendUnknownLayout(unknown, ctx_.env);
      problem(unknown);
    }
    ctx_.layouts = &board.layouts();
    ConsoleText layoutLine("`%layout `7");
    layoutLine.coloured(board.layoutChoice->reason);
    show(layoutLine);
    if (board.problem(BoardProblem::systemFileShort)) {
      problem(ConsoleText(std::string(kSystemFileName) + " is " + std::to_string(board.systemFileSize) +
                          " bytes, too short for a system record of " + std::to_string(ctx_.layouts->system.size)));
      return false;
    }
    if (const BoardProblemFound* failed = board.problem(BoardProblem::readFailed)) {
      problem(ConsoleText().literal(failed->failure->text()));
      return false;
    }
    ctx_.system = board.system;
    ctx_.directories = *board.directories;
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

  // A page as the run would build it: its data file, its templates and
  // their tags, where it is written and whether it may be. A page whose
  // templates are optional is told of only where its page template is there.
  void checkPage(const PageInput& input, const PageKind& kind, bool systemRead) {
    const PagePlan plan = planPage(input, kind);
    if (plan.verdict == PlanVerdict::absent) return;
    const PageKind& records = *plan.records;
    const std::string& prefix = plan.prefix;
    if (kind.fixedPrefix.empty()) {
      show(ConsoleText("`%").coloured(kind.word).coloured("`7 (prefix ").literal(prefix).coloured(")"));
    } else {
      show(ConsoleText("`%").coloured(kind.title).coloured("`7 (").coloured(kind.fixedPrefix).coloured(")"));
    }
    const bool dataFound = kind.recordsOf == nullptr && systemRead && checkData(input, plan);
    const std::vector<std::string_view> rowTags = rowTagsOf(records);
    std::vector<std::string_view> pageTags = pageTagNames();
    const NamedLists& named = records.namedLists;
    if (named.opening.empty()) pageTags.push_back(kListTag);
    // A page-wide tag of this kind alone (the history's busiest day).
    if (!records.listedMaximum.tag.empty()) pageTags.push_back(records.listedMaximum.tag);
    pageTags.insert(pageTags.end(), named.pageTags.begin(), named.pageTags.end());
    const std::string pageNoun =
        kind.templateNoun.empty() ? "a " + std::string(kind.word) + " page template" : std::string(kind.templateNoun);
    // The list tags that name a list, kept while pageTags refers to them.
    std::vector<std::string> listTags;
    if (const auto lines = templateLines("page template  ", plan.pageTemplate)) {
      if (!kind.optionalTemplates && !anyLineHolds(*lines, kListTag)) {
        problem(ConsoleText()
                    .literal(prefix + ".hta")
                    .coloured(" has no " + std::string(kListTag) + ": the page would list nothing"));
      }
      // Each list tag names its list: those that name one are tags of the
      // page, the others are told with what is wrong and the list meant.
      if (!named.opening.empty()) {
        for (const std::string& line : *lines) {
          for (const std::string& tag : tagsOfLine(line)) {
            if (tag.starts_with(named.opening) && named.problemOf(tag).empty()) listTags.push_back(tag);
          }
        }
      }
      for (const std::string& tag : listTags) pageTags.push_back(tag);
      checkTags(
          *lines, prefix + ".hta", pageTags, rowTags,
          [&](const std::string& tag) -> std::string {
            if (!named.opening.empty() && tag.starts_with(named.opening)) return named.problemOf(tag);
            if (holds(rowTags, tag)) return " is a row tag: only the row template (.htt) fills it";
            return " is no tag of " + pageNoun + ": it would stay in the page";
          },
          named.opening);
    }
    if (!plan.rowTemplate.empty()) {
      if (const auto lines = templateLines("row template   ", plan.rowTemplate)) {
        checkTags(*lines, prefix + ".htt", rowTags, pageTags, [&](const std::string& tag) -> std::string {
          if (holds(pageTags, tag)) return " is a page-wide tag: only the page template (.hta) fills it";
          return " is no tag of a " + std::string(records.word) + " row: it would stay in the page";
        });
      }
    }
    show(where(ConsoleText("`7  page           "), plan.pageName));
    // What the run checks before it writes the page, where the run would
    // get that far: with the data file there (a missing one is skipped)
    // and the output directory (without it the run writes no page).
    // The front page needs no data file of its own.
    if ((dataFound || kind.recordsOf != nullptr) && outputFound_) {
      refusedIf(sharedPageFile(input, kind)) || refusedIf(checkBeforeWriting(ctx_.fs, plan.pageName, runInputs(input)));
    }
  }

  // The feed's files, which "webtally json" writes into the output
  // directory, checked as the run checks them.
  void checkFeed(const PageInput& input) {
    show(ConsoleText("`%json`7 (feed)"));
    for (const std::string_view file : {kBoardJsonName, kUsersJsonName}) {
      const std::string name = ctx_.settings.outputPath() + std::string(file);
      show(where(ConsoleText("`7  feed file      "), name));
      if (outputFound_) refusedIf(checkBeforeWriting(ctx_.fs, name, runInputs(input)));
    }
  }

  // What one of the run's checks before a write would end the run with, as
  // a problem; whether there was one.
  bool refusedIf(const std::optional<Failure>& refused) {
    if (!refused) return false;
    problem(refused->problem.text);
    pageRefused_ = true;
    return true;
  }

  // The data file a run would read, its records and how many are listed.
  // False when the run would skip the page (a file it cannot do without
  // is missing); a missing optional file still makes a page.
  bool checkData(const PageInput& input, const PagePlan& plan) {
    const PageKind& kind = *plan.kind;
    PageData data = plan.data;
    if (std::optional<Problem> unreadable = unreadableData(input, kind, data)) {
      // What the run says, and where it would skip the page, no page is
      // checked.
      problem(unreadable->text);
      return false;
    }
    const bool kept = plan.kept != KeptStep::none;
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
      auto file = openPageRecords(input, kind, data, kept ? KeptStep::merge : KeptStep::none);
      const std::size_t recordSize = kind.recordSize(data.layouts);
      RecordStream records(*file, recordSize, name);
      std::int64_t listed = 0;
      forEachListed(kind, ctx_.settings, data.layouts, records, data.source,
                    [&](std::int64_t, RecordBytes) { ++listed; });
      if (!name.empty()) {
        const std::int64_t own = static_cast<std::int64_t>(ctx_.fs.openRead(name)->size() / recordSize);
        show(where(ConsoleText("`7  data file      "), name)
                 .coloured(": " + counted(own, "record") + " of " + std::to_string(recordSize) + " bytes" +
                           (data.source == ListingSource::linkedFile ? " (linked)" : "") +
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
    if (const std::optional<Problem> place = keptCallersPlaceProblem(input)) {
      show(ConsoleText("`7  kept callers   nowhere"));
      problem(*place);
      return;
    }
    const LastCallerLayout& layout = input.layouts->lastCallers;
    const KeptCallers kept =
        readKeptCallers(ctx_.fs, files.name, layout, keptCallersLimit(ctx_.settings.lastCallersLength()));
    ConsoleText text = where(ConsoleText("`7  kept callers   "), files.name).coloured(": ");
    if (!kept.readFailure.empty()) {
      show(text.coloured("unreadable"));
      problem(Problem{ConsoleText("can't read the kept callers: ").literal(kept.readFailure),
                      ConsoleText("`7the run leaves the file as it is and lists LASTON.DAT's callers alone; let "
                                  "the user webtally runs as read and write it")});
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
        problem(Problem{where(ConsoleText("can't remove "), files.formerName).coloured(": ").literal(failure.text()),
                        formerKeptCallersHint(input)});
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
      problem(keptCallersWriteProblem(input, failure));
    }
  }

  // The lines of a template, after a line naming it; nothing when it
  // cannot be read (a problem, said here).
  std::optional<std::vector<std::string>> templateLines(std::string_view label, const std::string& name) {
    show(where(ConsoleText("`7  ").coloured(label), name));
    if (!ctx_.fs.fileExists(name)) {
      // Labels are padded with spaces to line up the paths. Cutting at the first double space
      // turns "row template   " into "row template" and keeps the single space within it.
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
  // to be, but for those beginning with `suggestsOwn`, whose `why` tells
  // what was meant.
  template <typename Why>
  void checkTags(const std::vector<std::string>& lines, const std::string& fileName,
                 const std::vector<std::string_view>& known, const std::vector<std::string_view>& elsewhere, Why why,
                 std::string_view suggestsOwn = {}) {
    std::set<std::string> told;
    for (std::size_t index = 0; index < lines.size(); ++index) {
      for (const std::string& tag : tagsOfLine(lines[index])) {
        if (holds(known, tag) || !told.insert(tag).second) continue;
        ConsoleText text = ConsoleText()
                               .literal(fileName)
                               .coloured(" line " + std::to_string(index + 1) + ": ")
                               .literal(tag)
                               .coloured(why(tag));
        const bool suggested = holds(elsewhere, tag) || (!suggestsOwn.empty() && tag.starts_with(suggestsOwn));
        if (const std::optional<std::string_view> meant = suggested ? std::nullopt : nearestTag(tag, known)) {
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

int runCheckCommand(RunContext& ctx) {
  const int status = Check(ctx).run();
  // The verdict's stream is left in light grey.
  writeColoured(status == 0 ? ctx.console : ctx.problemConsole(), "`7", 0);
  return status;
}

}  // namespace webtally
