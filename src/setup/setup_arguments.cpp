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
#include "bbsdata/settings_record.h"
#include "pages/page_kind.h"
#include "platform/system_commands.h"
#include "sample/sample_settings.h"
#include "sample/sample_writer.h"

namespace webtally {
namespace {

constexpr std::uint32_t kMaxCount = 10'000'000;
constexpr std::uint32_t kMaxShown = 100;

std::uint32_t parseNumber(std::string_view option, std::string_view value, std::uint32_t low, std::uint32_t high) {
  std::uint32_t number = 0;
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
  if (error != std::errc() || end != value.data() + value.size() || number < low || number > high) {
    throw UsageError(std::string(option) + " wants a whole number from " + std::to_string(low) + " to " +
                     std::to_string(high) + ", not '" + shownArgument(value) + "'");
  }
  return number;
}

std::int16_t parseShown(std::string_view option, std::string_view value) {
  return static_cast<std::int16_t>(parseNumber(option, value, 1, kMaxShown));
}

std::chrono::sys_days parseDate(std::string_view value) {
  int year = 0;
  unsigned month = 0;
  unsigned day = 0;
  const char* p = value.data();
  const char* end = p + value.size();
  auto number = [&](auto& out, std::size_t digits) {
    const auto r = std::from_chars(p, end, out);
    const bool ok = r.ec == std::errc() && r.ptr == p + digits;
    p = r.ptr;
    return ok;
  };
  const bool ok = value.size() == 10 && number(year, 4) && p < end && *p++ == '-' && number(month, 2) && p < end &&
                  *p++ == '-' && number(day, 2) && p == end;
  const std::chrono::year_month_day date{std::chrono::year{year}, std::chrono::month{month}, std::chrono::day{day}};
  if (!ok || !date.ok() || year < 1971 || year > 2037) {
    throw UsageError("--today wants a date YYYY-MM-DD from 1971 to 2037, not '" + shownArgument(value) + "'");
  }
  return std::chrono::sys_days{date};
}

// A directory as webtally.cfg keeps it: ending as the settings editor
// leaves it. A longer one than the file holds is refused rather than cut,
// since a cut one names another directory.
std::string directoryValue(std::string_view option, std::string_view value) {
  if (value.empty()) throw UsageError(std::string(option) + " wants a directory, not an empty text");
  std::string dir = withDirectoryEnd(value, ownPathSeparator());
  if (dir.size() > kMaxDirectoryLength) {
    throw UsageError(std::string(option) + " takes at most " + std::to_string(kMaxDirectoryLength) +
                     " characters, its closing / or \\ included, and '" + shownArgument(value) + "' makes " +
                     std::to_string(dir.size()));
  }
  return dir;
}

std::string prefixValue(std::string_view option, std::string_view value) {
  if (value.size() > kMaxPrefixLength) {
    throw UsageError(std::string(option) + " takes at most " + std::to_string(kMaxPrefixLength) + " characters, and '" +
                     shownArgument(value) + "' has " + std::to_string(value.size()));
  }
  return std::string(value);
}

// A text option's value replaces the field's old text as a whole, so that
// a shorter text (--user-prefix U over USERS) leaves no tail behind.
void replaceText(SettingsRecord& settings, SettingsField field, std::string_view value) {
  settings.clear(field);
  settings.setText(field, value);
}

// Walks the arguments of one use: options with a value ("--name V" or
// "--name=V"), flags, and plain words.
class OptionReader {
 public:
  using ValueOption = std::function<void(std::string_view name, std::string_view value)>;
  using Flag = std::function<void()>;

  void value(std::string name, ValueOption apply) { values_[std::move(name)] = std::move(apply); }
  void flag(std::string name, Flag apply) { flags_[std::move(name)] = std::move(apply); }

  // Returns the plain words; true in `help` when --help was among them.
  std::vector<std::string> read(const std::vector<std::string>& args, std::size_t from, bool& help) {
    std::vector<std::string> words;
    for (std::size_t i = from; i < args.size(); ++i) {
      const std::string_view arg = args[i];
      if (arg == "--help" || arg == "-h") {
        help = true;
        continue;
      }
      if (arg.size() < 2 || arg.substr(0, 2) != "--") {
        words.emplace_back(arg);
        continue;
      }
      std::string_view name = arg;
      std::optional<std::string_view> given;
      if (const auto eq = arg.find('='); eq != std::string_view::npos) {
        name = arg.substr(0, eq);
        given = arg.substr(eq + 1);
      }
      if (auto f = flags_.find(std::string(name)); f != flags_.end()) {
        if (given) throw UsageError(std::string(name) + " takes no value");
        f->second();
        continue;
      }
      auto v = values_.find(std::string(name));
      if (v == values_.end())
        throw UsageError("unknown option '" + shownArgument(name) + "'" + didYouMean(name) + " (see --help)");
      if (!given) {
        if (i + 1 >= args.size()) throw UsageError(std::string(name) + " needs a value");
        given = args[++i];
      }
      v->second(name, *given);
    }
    return words;
  }

  // " (did you mean --users?)" for a name one or two slips from an option
  // of this use, or for a plain word that is an option without its "--";
  // "" otherwise.
  std::string didYouMean(std::string_view typed) const {
    std::vector<std::string> names = {"--help"};
    for (const auto& [name, apply] : values_) names.push_back(name);
    for (const auto& [name, apply] : flags_) names.push_back(name);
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
    names += (i == 0 ? "" : i + 1 == layouts.size() ? " or " : ", ") + std::string(layouts[i].name);
  }
  return names;
}

const SampleLayout* layoutValue(std::string_view option, std::string_view value) {
  const SampleLayout* layout = sampleLayoutNamed(value);
  if (layout == nullptr) {
    throw UsageError(std::string(option) + " wants " + layoutNames() + ", not '" + shownArgument(value) + "'");
  }
  return layout;
}

SetupRequest parseSample(const std::vector<std::string>& args) {
  SampleRequest request{std::nullopt, defaultSampleSizes(), sampleSettings(), {}, &defaultSampleLayout()};
  OptionReader reader;
  reader.value("--today", [&](std::string_view, std::string_view v) { request.today = parseDate(v); });
  reader.value("--layout", [&](std::string_view n, std::string_view v) { request.layout = layoutValue(n, v); });
  auto count = [&](std::uint32_t& field) {
    return [&field](std::string_view name, std::string_view v) { field = parseNumber(name, v, 0, kMaxCount); };
  };
  auto shown = [&](SettingsField field) {
    return [&request, field](std::string_view n, std::string_view v) {
      request.settings.setNumber(field, parseShown(n, v));
    };
  };
  reader.value("--users", count(request.sizes.users));
  reader.value("--callers", count(request.sizes.callers));
  reader.value("--days", count(request.sizes.days));
  reader.value("--bbses", count(request.sizes.bbses));
  reader.value("--nodes", count(request.sizes.nodes));
  reader.value("--shown-callers", shown(SettingsField::lastCallersLength));
  reader.value("--shown-days", shown(SettingsField::dailyStatsLength));
  reader.flag("--force", [&] { request.force = true; });
  bool help = false;
  const std::vector<std::string> words = reader.read(args, 1, help);
  if (help) return HelpRequest{HelpRequest::Topic::sample};
  if (words.empty()) throw UsageError("sample: no DIR given (see webtally-setup sample --help)");
  if (words.size() > 1)
    throw UsageError("sample: only one DIR please, got '" + shownArgument(words[0]) + "' and '" +
                     shownArgument(words[1]) + "'");
  request.dir = words[0];
  return request;
}

SetupRequest parseSettings(const std::vector<std::string>& args) {
  SettingsRequest request{startingSettings()};
  SettingsRecord& s = request.settings;
  OptionReader reader;
  auto directory = [&s](SettingsField field) {
    return [&s, field](std::string_view name, std::string_view v) { replaceText(s, field, directoryValue(name, v)); };
  };
  auto prefix = [&s](SettingsField field) {
    return [&s, field](std::string_view name, std::string_view v) { replaceText(s, field, prefixValue(name, v)); };
  };
  auto shown = [&s](SettingsField field) {
    return [&s, field](std::string_view n, std::string_view v) { s.setNumber(field, parseShown(n, v)); };
  };
  reader.value("--renegade", directory(SettingsField::renegadePath));
  reader.value("--output", directory(SettingsField::outputPath));
  reader.value("--templates", directory(SettingsField::templatePath));
  for (const PageKind* kind : pageKinds()) reader.value(std::string(kind->prefixOption), prefix(kind->prefixField));
  reader.value("--shown-callers", shown(SettingsField::lastCallersLength));
  reader.value("--shown-days", shown(SettingsField::dailyStatsLength));
  reader.flag("--copy-templates", [&] { request.copyTemplates = true; });
  reader.flag("--force", [&] { request.force = true; });
  bool help = false;
  const std::vector<std::string> words = reader.read(args, 1, help);
  if (help) return HelpRequest{HelpRequest::Topic::settings};
  if (!words.empty()) {
    throw UsageError("settings: unexpected '" + shownArgument(words[0]) + "'" + reader.didYouMean(words[0]) +
                     " (see webtally-setup settings --help)");
  }
  std::string missing;
  for (const auto& [name, field] :
       {std::pair{"--renegade", SettingsField::renegadePath}, std::pair{"--output", SettingsField::outputPath},
        std::pair{"--templates", SettingsField::templatePath}}) {
    if (s.text(field).empty()) missing += (missing.empty() ? "" : ", ") + std::string(name);
  }
  if (!missing.empty())
    throw UsageError("settings: " + missing + " must be given (see webtally-setup settings --help)");
  return request;
}

// The help line of a page's prefix option, its text in the column of the
// other options' texts.
std::string prefixHelpLine(const PageKind& kind) {
  std::string line = "  " + std::string(kind.prefixOption) + " P";
  line.resize(std::max<std::size_t>(line.size() + 1, 25), ' ');
  return line + std::string(kind.prefixHelp) + " (default " + std::string(kind.defaultPrefix) + ")\n";
}

}  // namespace

SetupRequest parseSetupArguments(const std::vector<std::string>& args) {
  if (args.empty()) throw UsageError("say what to do: sample or settings (see webtally-setup --help)");
  const std::string& use = args[0];
  if (use == "--help" || use == "-h" || use == "help") return HelpRequest{HelpRequest::Topic::tool};
  if (use == "sample") return parseSample(args);
  if (use == "settings") return parseSettings(args);
  const std::vector<std::string> uses = {"sample", "settings", "help"};
  const std::optional<std::string> meant = nearestWord(use, uses);
  throw UsageError("unknown use '" + shownArgument(use) + "'" + (meant ? " (did you mean " + *meant + "?)" : "") +
                   ": sample or settings (see webtally-setup --help)");
}

std::string setupUsage(HelpRequest::Topic topic) {
  std::ostringstream out;
  const SampleSizes d = defaultSampleSizes();
  const SettingsRecord sample = sampleSettings();
  switch (topic) {
    case HelpRequest::Topic::tool:
      out << "Usage: webtally-setup sample [options] DIR\n"
             "       webtally-setup settings --renegade DIR --output DIR --templates DIR ...\n"
             "\n"
             "Gets webtally going:\n"
             "  sample    writes a complete sample Renegade BBS into DIR to try webtally on\n"
             "  settings  writes webtally.cfg in the current directory for a real BBS\n"
             "\n"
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
        line.resize(std::max<std::size_t>(line.size() + 1, 33), ' ');
        out << line << layout.about << '\n';
      }
      out << "  --shown-callers N   last callers listed on their page (default " << sample.lastCallersLength() << ")\n"
          << "  --shown-days N      days listed on the history page (default " << sample.dailyStatsLength() << ")\n"
          << "  --force             replace an existing webtally.cfg and templates\n"
             "  --help              show this text\n"
             "\n"
             "A count may be 0 to "
          << kMaxCount
          << ". Larger counts than the defaults add generated\n"
             "records after the handcrafted ones; smaller ones keep the first.\n"
             "The two lengths may be 1 to "
          << kMaxShown << ", as in webtally's settings editor.\n";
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
             "  --renegade DIR         where RENEGADE.DAT is\n"
             "  --output DIR           where the pages go\n"
             "  --templates DIR        where the page templates are\n";
      for (const PageKind* kind : pageKinds()) out << prefixHelpLine(*kind);
      out << "  --shown-callers N      last callers listed, 1 to 100 (default 10)\n"
             "  --shown-days N         days of history listed, 1 to 100 (default 30)\n"
             "  --copy-templates       copy the sample templates into the template\n"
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
