/*
 * Turns the words after the program name into a request value and builds the usage texts for the
 * same options. parseSetupArguments finds the use named by the first word in kUses and hands the
 * whole list to that use's parser. The parser starts from a request filled with defaults,
 * registers callbacks with an OptionReader and lets it walk the remaining words, each callback
 * writing straight into the request. Checks on the line as a whole, such as a missing DIR,
 * therefore come after the walk. What cannot be carried out is thrown as a UsageError that quotes
 * the typed words through shownArgument.
 */
#include "setup/setup_arguments.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <sstream>
#include <string_view>

#include "base/text_utils.h"
#include "bbsdata/settings_fields.h"
#include "bbsdata/settings_record.h"
#include "pages/page_kind.h"
#include "platform/system_commands.h"
#include "sample/sample_settings.h"
#include "sample/sample_writer.h"

namespace webtally {
namespace {

// Upper limit of the five record counts of a sample. The sample help prints this same constant, so
// the text and the check cannot drift apart.
constexpr std::uint32_t kMaxCount = 10'000'000;

// Both bounds are inclusive, and the whole value must be decimal digits. from_chars skips no
// blanks and takes no plus sign, and for an unsigned type no minus sign either, so " 5", "+5" and
// "-5" are all refused.
std::uint32_t parseNumber(std::string_view option, std::string_view value, std::uint32_t low, std::uint32_t high) {
  std::uint32_t number = 0;
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
  // The end check catches leftovers: "1x" is read as 1 and stops at the x. An empty value and a
  // number too big for 32 bits both set error, so the bounds are tested on a number that was
  // really read.
  if (error != std::errc() || end != value.data() + value.size() || number < low || number > high) {
    throw UsageError(std::string(option) + " wants a whole number from " + std::to_string(low) + " to " +
                     std::to_string(high) + ", not '" + shownArgument(value) + "'");
  }
  return number;
}

// The narrowing loses nothing as long as the table's high fits in 16 signed bits. Neither bound
// may be negative: a low of -1 would turn into 4294967295 in the cast and shut out ordinary
// values.
std::int16_t parseCount(const SettingDescription& setting, std::string_view value) {
  return static_cast<std::int16_t>(parseNumber(setting.option, value, static_cast<std::uint32_t>(setting.low),
                                               static_cast<std::uint32_t>(setting.high)));
}

// Checks form and calendar separately: the parts are first read as plain integers, then
// year_month_day decides whether such a day exists, leap years included. 2026-02-30 has the right
// form, but date.ok() is false for it.
std::chrono::sys_days parseDate(std::string_view value) {
  int year = 0;
  unsigned month = 0;
  unsigned day = 0;
  const char* p = value.data();
  const char* end = p + value.size();
  // Reads one part at p, moves p behind it and tells whether it was `digits` characters long.
  // from_chars takes as many digits as follow, so the length shows in where it stopped: in
  // "2026-6-015" the month ends after one digit and fails. The year is signed, so "-123-01-01"
  // passes here and falls to the year limits below.
  auto number = [&](auto& out, std::size_t digits) {
    const auto r = std::from_chars(p, end, out);
    const bool ok = r.ec == std::errc() && r.ptr == p + digits;
    p = r.ptr;
    return ok;
  };
  // The chain stops at the first part that fails, and each p < end stands before the read of *p,
  // so nothing behind the text is looked at. The final p == end leaves no room for a tail.
  const bool ok = value.size() == 10 && number(year, 4) && p < end && *p++ == '-' && number(month, 2) && p < end &&
                  *p++ == '-' && number(day, 2) && p == end;
  // Built even when the reading stopped early. The parts not reached are still 0 then, and the
  // test below asks ok first.
  const std::chrono::year_month_day date{std::chrono::year{year}, std::chrono::month{month}, std::chrono::day{day}};
  if (!ok || !date.ok() || year < 1971 || year > 2037) {
    throw UsageError("--today wants a date YYYY-MM-DD from 1971 to 2037, not '" + shownArgument(value) + "'");
  }
  return std::chrono::sys_days{date};
}

// A directory as webtally.cfg keeps it: ending as the settings editor
// leaves it. A longer one than the file holds is refused rather than cut,
// since a cut one names another directory.
std::string directoryValue(const SettingDescription& setting, std::string_view value) {
  const std::string option(setting.option);
  // Refused here so that an option given with nothing gets its own message, and so that
  // parseSettings can take an empty directory field to mean that the option was absent.
  if (value.empty()) throw UsageError(option + " wants a directory, not an empty text");
  std::string dir = withDirectoryEnd(value, ownPathSeparator());
  if (dir.size() > setting.layout.capacity) {
    throw UsageError(option + " takes at most " + std::to_string(setting.layout.capacity) +
                     " characters, its closing / or \\ included, and '" + shownArgument(value) + "' makes " +
                     std::to_string(dir.size()));
  }
  return dir;
}

// The limit is the width of the editor's field, not the layout's capacity that directoryValue
// uses. An empty prefix passes.
std::string prefixValue(const SettingDescription& setting, std::string_view value) {
  if (value.size() > static_cast<std::size_t>(setting.editorWidth)) {
    throw UsageError(std::string(setting.option) + " takes at most " + std::to_string(setting.editorWidth) +
                     " characters, and '" + shownArgument(value) + "' has " + std::to_string(value.size()));
  }
  return std::string(value);
}

// A text option's value replaces the field's old text as a whole, so that
// a shorter text (--user-prefix U over USERS) leaves no tail behind.
void replaceText(SettingsRecord& settings, SettingsField field, std::string_view value) {
  // Must come before setText; the other way round it would wipe the new value.
  settings.clear(field);
  settings.setText(field, value);
}

// Walks the arguments of one use: options with a value ("--name V" or
// "--name=V"), flags, and plain words.
class OptionReader {
 public:
  using ValueOption = std::function<void(std::string_view name, std::string_view value)>;
  using Flag = std::function<void()>;

  // Names are registered with their leading dashes, as read() looks them up unchanged. Registering
  // a name again replaces its callback. The callbacks run inside read(), so whatever they capture
  // by reference has to live until then.
  void value(std::string name, ValueOption apply) { values_[std::move(name)] = std::move(apply); }
  void flag(std::string name, Flag apply) { flags_[std::move(name)] = std::move(apply); }

  // Returns the plain words; true in `help` when --help was among them.
  std::vector<std::string> read(const std::vector<std::string>& args, std::size_t from, bool& help) {
    // `from` is the first index to look at; the parsers pass 1 to step over the use's own word.
    // Options and plain words may come in any order.
    std::vector<std::string> words;
    for (std::size_t i = from; i < args.size(); ++i) {
      const std::string_view arg = args[i];
      if (arg == "--help" || arg == "-h") {
        // Noted, but the walk goes on, so an unknown option or a bad value further along still
        // throws instead of showing the help. This is never set back to false here; the caller has
        // to start with false.
        help = true;
        continue;
      }
      // A single dash makes no option: "-x" becomes a plain word, as does an empty argument. A
      // lone "--" counts as an option name, and since no such name is registered it is refused.
      if (arg.size() < 2 || arg.substr(0, 2) != "--") {
        words.emplace_back(arg);
        continue;
      }
      std::string_view name = arg;
      // Tells no value from an empty one: "--history-prefix=" gives an empty view and uses up no
      // further argument, while "--history-prefix" leaves this unset and takes the next one.
      std::optional<std::string_view> given;
      // The first = splits, so a value may hold more of them: "--output=a=b" gives "a=b".
      if (const auto eq = arg.find('='); eq != std::string_view::npos) {
        name = arg.substr(0, eq);
        given = arg.substr(eq + 1);
      }
      if (auto f = flags_.find(std::string(name)); f != flags_.end()) {
        // An empty value counts too, so both "--force=" and "--force=yes" are refused.
        if (given) throw UsageError(std::string(name) + " takes no value");
        f->second();
        continue;
      }
      auto v = values_.find(std::string(name));
      if (v == values_.end())
        throw UsageError("unknown option '" + shownArgument(name) + "'" + didYouMean(name) + " (see --help)");
      if (!given) {
        if (i + 1 >= args.size()) throw UsageError(std::string(name) + " needs a value");
        // Steps i onto the value so that the loop does not read it again as a word. The value is
        // taken whatever it looks like: "--user-prefix --force" sets the prefix to "--force" and
        // does not raise the flag.
        given = args[++i];
      }
      // An option given twice runs its callback twice, in the order typed, so the last value
      // stands. An earlier bad value still throws.
      v->second(name, *given);
    }
    return words;
  }

  // " (did you mean --users?)" for a name one or two slips from an option
  // of this use, or for a plain word that is an option without its "--";
  // "" otherwise.
  std::string didYouMean(std::string_view typed) const {
    // read() handles --help itself, so it is in neither map and has to be added here.
    std::vector<std::string> names = {"--help"};
    for (const auto& [name, apply] : values_) names.push_back(name);
    for (const auto& [name, apply] : flags_) names.push_back(name);
    // A plain word is compared as if it had its dashes: "templates" becomes "--templates".
    const std::string asOption = typed.substr(0, 2) == "--" ? std::string(typed) : "--" + std::string(typed);
    const std::optional<std::string> meant = nearestWord(asOption, names);
    return meant ? " (did you mean " + *meant + "?)" : "";
  }

 private:
  std::map<std::string, ValueOption> values_;
  std::map<std::string, Flag> flags_;
};

// "y2k, 1.19 or y2k-bbs"
std::string layoutNames() {
  std::string names;
  const std::span<const SampleLayout> layouts = sampleLayouts();
  for (std::size_t i = 0; i < layouts.size(); ++i) {
    // The joiner goes in front of each name but the first. With three names, i = 1 adds ", " and i
    // = 2, being the last, adds " or ".
    names += (i == 0 ? "" : i + 1 == layouts.size() ? " or " : ", ") + std::string(layouts[i].name);
  }
  return names;
}

// Never returns null, as an unknown name throws; parseSample can store the result unchecked. The
// request keeps the pointer, so the layout has to outlive it.
const SampleLayout* layoutValue(std::string_view option, std::string_view value) {
  const SampleLayout* layout = sampleLayoutNamed(value);
  if (layout == nullptr) {
    throw UsageError(std::string(option) + " wants " + layoutNames() + ", not '" + shownArgument(value) + "'");
  }
  return layout;
}

// Everything but DIR has a starting value, so a bare "sample DIR" is complete. Without --today the
// date stays empty and is left for the consumer of the request to fill in.
SetupRequest parseSample(const std::vector<std::string>& args) {
  // The values follow the member order of SampleRequest: today, sizes, settings, dir, layout.
  // force keeps its own default, so a member moved there must be moved here too.
  SampleRequest request{std::nullopt, defaultSampleSizes(), sampleSettings(), {}, &defaultSampleLayout()};
  OptionReader reader;
  reader.value("--today", [&](std::string_view, std::string_view v) { request.today = parseDate(v); });
  reader.value("--layout", [&](std::string_view n, std::string_view v) { request.layout = layoutValue(n, v); });
  // Makes the callback for one size. The inner lambda refers to the member of request.sizes
  // itself, not to this call's parameter, so it stays usable after count has returned.
  auto count = [&](std::uint32_t& field) {
    return [&field](std::string_view name, std::string_view v) { field = parseNumber(name, v, 0, kMaxCount); };
  };
  reader.value("--users", count(request.sizes.users));
  reader.value("--callers", count(request.sizes.callers));
  reader.value("--days", count(request.sizes.days));
  reader.value("--bbses", count(request.sizes.bbses));
  reader.value("--nodes", count(request.sizes.nodes));
  for (const SettingDescription& setting : kSettingDescriptions) {
    // An empty sampleHelp marks a setting that sample does not offer; setupUsage applies the same
    // test. The rows that remain go through parseCount, so a setting with a sampleHelp has to be a
    // count.
    if (setting.sampleHelp.empty()) continue;
    reader.value(std::string(setting.option), [&request, &setting](std::string_view, std::string_view v) {
      request.settings.setNumber(setting.field, parseCount(setting, v));
    });
  }
  reader.flag("--force", [&] { request.force = true; });
  bool help = false;
  const std::vector<std::string> words = reader.read(args, 1, help);
  // Comes before the checks of the plain words, so that "sample --help" needs no DIR.
  if (help) return HelpRequest{HelpRequest::Topic::sample};
  if (words.empty()) throw UsageError("sample: no DIR given (see webtally-setup sample --help)");
  if (words.size() > 1)
    throw UsageError("sample: only one DIR please, got '" + shownArgument(words[0]) + "' and '" +
                     shownArgument(words[1]) + "'");
  request.dir = words[0];
  return request;
}

// The table supplies the options that take a value, and a setting's kind selects both its check
// and the way it is stored. Directories must be given; prefixes and counts keep what
// startingSettings put there.
SetupRequest parseSettings(const std::vector<std::string>& args) {
  SettingsRequest request{startingSettings()};
  SettingsRecord& s = request.settings;
  OptionReader reader;
  for (const SettingDescription& setting : kSettingDescriptions) {
    reader.value(std::string(setting.option), [&s, &setting](std::string_view, std::string_view v) {
      switch (setting.kind) {
        case SettingKind::directory:
          replaceText(s, setting.field, directoryValue(setting, v));
          break;
        case SettingKind::prefix:
          replaceText(s, setting.field, prefixValue(setting, v));
          break;
        case SettingKind::count:
          s.setNumber(setting.field, parseCount(setting, v));
          break;
      }
    });
  }
  reader.flag("--copy-templates", [&] { request.copyTemplates = true; });
  reader.flag("--force", [&] { request.force = true; });
  bool help = false;
  const std::vector<std::string> words = reader.read(args, 1, help);
  if (help) return HelpRequest{HelpRequest::Topic::settings};
  // Checked before the missing directories, since a stray word may be the cause of one: in
  // "templates t" both words land here, --templates is unset, and the hint names the lost dashes.
  if (!words.empty()) {
    throw UsageError("settings: unexpected '" + shownArgument(words[0]) + "'" + reader.didYouMean(words[0]) +
                     " (see webtally-setup settings --help)");
  }
  std::string missing;
  for (const SettingDescription& setting : kSettingDescriptions) {
    // Looks at the stored text, not at whether the option was seen. That works because
    // directoryValue lets no empty text through. The names are gathered so that one message lists
    // all the missing directories.
    if (setting.kind != SettingKind::directory || !s.text(setting.field).empty()) continue;
    missing += (missing.empty() ? "" : ", ") + std::string(setting.option);
  }
  if (!missing.empty())
    throw UsageError("settings: " + missing + " must be given (see webtally-setup settings --help)");
  return request;
}

// The help line of the settings option of `setting`, its text in column
// `column` (or one blank after a longer option): the option's words, then
// the values a count takes and what new settings hold.
std::string optionHelpLine(const SettingDescription& setting, std::string_view words, std::size_t column,
                           bool withRange) {
  std::string line = "  " + std::string(setting.option) + " " + std::string(setting.optionValue);
  // Pads to the column but keeps at least one blank: "  --user-prefix P" is 17 characters long and
  // grows to 25. As the new length is above the old one, nothing is cut.
  line.resize(std::max<std::size_t>(line.size() + 1, column), ' ');
  line += words;
  if (setting.kind == SettingKind::count) {
    // The sample help leaves the range out here and states it once, below its options.
    if (withRange) line += ", " + std::to_string(setting.low) + " to " + std::to_string(setting.high);
    line += " (default " + std::to_string(setting.defaultNumber) + ")";
  } else if (setting.kind == SettingKind::prefix) {
    line += " (default " + std::string(setting.defaultText) + ")";
  }
  return line + "\n";
}

// "1 to 100": what the two lengths may be.
std::string shownRange() {
  // Reads the range of the last callers but speaks for the history length as well, so the table
  // has to give both the same low and high.
  const SettingDescription& shown = settingDescription(SettingsField::lastCallersLength);
  return std::to_string(shown.low) + " to " + std::to_string(shown.high);
}

// The help lines of the settings options of one kind, in the table's order.
std::string optionHelpLines(SettingKind kind) {
  std::string lines;
  for (const SettingDescription& setting : kSettingDescriptions) {
    // 25 is the column in which the handwritten lines of the settings help, such as
    // --copy-templates, start their text. The two have to change together.
    if (setting.kind == kind) lines += optionHelpLine(setting, setting.optionHelp, 25, true);
  }
  return lines;
}

// The uses of webtally-setup, in the order of its usage text: the usage
// text, the reading of the first word and its did-you-mean list walk them.
struct SetupUse {
  std::string_view word;
  // Gets the whole list, the use's word included, which is why the parsers read from index 1.
  SetupRequest (*parse)(const std::vector<std::string>& args);
  // Its line in the usage text.
  std::string_view about;
};
// A new row is enough for dispatch, the did-you-mean list and the tool's list of uses. A help text
// of its own also needs a topic and a case in setupUsage.
constexpr SetupUse kUses[] = {
    {.word = "sample",
     .parse = parseSample,
     .about = "writes a complete sample Renegade BBS into DIR to try webtally on"},
    {.word = "settings",
     .parse = parseSettings,
     .about = "writes webtally.cfg in the current directory for a real BBS"},
};

// "sample or settings"
std::string useNames() {
  std::string names;
  for (std::size_t i = 0; i < std::size(kUses); ++i) {
    names += (i == 0 ? "" : i + 1 == std::size(kUses) ? " or " : ", ") + std::string(kUses[i].word);
  }
  return names;
}

}  // namespace

// The first argument has to be the use. A "-C DIR" in front of it is not understood here and would
// be refused as an unknown use.
SetupRequest parseSetupArguments(const std::vector<std::string>& args) {
  if (args.empty()) throw UsageError("say what to do: " + useNames() + " (see webtally-setup --help)");
  const std::string& use = args[0];
  // The bare word help counts only in this place; in "sample help" it is the DIR.
  if (use == "--help" || use == "-h" || use == "help") return HelpRequest{HelpRequest::Topic::tool};
  std::vector<std::string> words;
  for (const SetupUse& known : kUses) {
    if (use == known.word) return known.parse(args);
    // Filled along the way and complete when no use has matched, which is the one way to reach the
    // search below.
    words.emplace_back(known.word);
  }
  // Not a row of kUses, so it is added to be suggested for a mistyped word; the list from useNames
  // leaves it out.
  words.emplace_back("help");
  const std::optional<std::string> meant = nearestWord(use, words);
  throw UsageError("unknown use '" + shownArgument(use) + "'" + (meant ? " (did you mean " + *meant + "?)" : "") +
                   ": " + useNames() + " (see webtally-setup --help)");
}

// Limits and defaults are taken from the constants and tables the parsers use. The tests hold each
// text to 80 columns and a line end at its close.
std::string setupUsage(HelpRequest::Topic topic) {
  std::ostringstream out;
  const SampleSizes d = defaultSampleSizes();
  switch (topic) {
    case HelpRequest::Topic::tool:
      out << "Usage: webtally-setup sample [options] DIR\n"
             "       webtally-setup settings --renegade DIR --output DIR --templates DIR ...\n"
             "\n"
             "Gets webtally going:\n";
      for (const SetupUse& use : kUses) {
        std::string line = "  " + std::string(use.word);
        // Unlike the padding in optionHelpLine, this would cut a long word. "settings" takes 2 + 8
        // = 10 of the 12 columns; a word of ten letters or more would leave no blank.
        line.resize(12, ' ');
        out << line << use.about << '\n';
      }
      out << "\n"
             "-C DIR before either runs it as if started in DIR.\n"
             "webtally-setup sample --help and webtally-setup settings --help tell more.\n";
      break;
    case HelpRequest::Topic::sample:
      out << "Usage: webtally-setup sample [options] DIR\n"
             "Writes a complete sample Renegade BBS into DIR to try webtally on:\n"
             "webtally.cfg, the BBS's data files under BBS, the page templates\n"
             "under TEMPLATES and an empty WWW folder for the pages.\n"
             "\n"
             "Options:\n"
             "  --today YYYY-MM-DD  date the sample is made for (default: today)\n"
             "  --users N           users in USERS.DAT, the sysop included (default "
          << d.users << ")\n"
          << "  --callers N         records in LASTON.DAT (default " << d.callers << ")\n"
          << "  --days N            records in HISTORY.DAT, one per day (default " << d.days << ")\n"
          << "  --bbses N           records in BBSLIST.DAT or BBSLIST.BBS (default " << d.bbses << ")\n"
          << "  --nodes N           records in MULTNODE.DAT (default " << d.nodes << ")\n"
          << "  --layout L          whose files the sample has (default " << defaultSampleLayout().name << "):\n";
      for (const SampleLayout& layout : sampleLayouts()) {
        std::string line = "                        " + std::string(layout.name);
        // The names start in column 24. "y2k-bbs" ends at 31, so padding to 33 leaves two blanks
        // before its text.
        line.resize(std::max<std::size_t>(line.size() + 1, 33), ' ');
        out << line << layout.about << '\n';
      }
      for (const SettingDescription& setting : kSettingDescriptions) {
        // 22 is the text column of the handwritten lines above, such as --today.
        if (!setting.sampleHelp.empty()) out << optionHelpLine(setting, setting.sampleHelp, 22, false);
      }
      out << "  --force             replace an existing webtally.cfg and templates\n"
             "  --help              show this text\n"
             "\n"
             "A count may be 0 to "
          << kMaxCount
          << ". Larger counts than the defaults add generated\n"
             "records after the handcrafted ones; smaller ones keep the first.\n"
             "The two lengths may be "
          << shownRange() << ", as in webtally's settings editor.\n";
      break;
    case HelpRequest::Topic::settings:
      out << "Usage: webtally-setup settings --renegade DIR --output DIR --templates DIR\n"
             "                               [options]\n"
             "Writes webtally.cfg in the current directory, where webtally reads it.\n"
             "Directories are written as webtally reads them: DOS-style (C:\\RG\\ with\n"
             "C: mapped by WEBTALLY_DRIVE_C) or host paths, absolute or relative to\n"
             "the directory webtally runs in. One ending in neither / nor \\ gets\n"
             "a / when it holds a / and no \\, else a \\.\n"
             "\n"
          << optionHelpLines(SettingKind::directory) << optionHelpLines(SettingKind::prefix)
          << optionHelpLines(SettingKind::count)
          << "  --copy-templates       copy the sample templates into the template\n"
             "                         directory, making it if needed\n"
             "  --force                replace an existing webtally.cfg (and, with\n"
             "                         --copy-templates, existing templates)\n"
             "  --help                 show this text\n"
             "\n"
             "A page PREFIX is built from the templates PREFIX.hta and PREFIX.htt\n"
             "into PREFIX.htm. Directories take at most "
          << kMaxDirectoryLength << " characters, the closing / or \\\n"
          << "included; the settings editor (webtally config) shows " << kEditorDirectoryWidth
          << " of them. Prefixes take\n"
          << "at most " << kMaxPrefixLength << ", as in the settings editor.\n";
      break;
  }
  return out.str();
}

}  // namespace webtally
