// webtally-sample: writes a sample Renegade BBS to try webtally on.

#include <charconv>
#include <chrono>
#include <cstdint>
#include <exception>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include "sample/sample_bbs.h"

namespace webtally {
namespace {

constexpr std::uint32_t kMaxCount = 10'000'000;
// Also keeps the two lengths within int16_t, so the cast in parseArguments loses nothing.
constexpr std::uint32_t kMaxShown = 100;

// The defaults are read from defaultSampleSizes and sampleSettings, which also fill Arguments, so
// the text follows when they change.
void printUsage(std::ostream& out) {
  const SampleSizes d = defaultSampleSizes();
  out << "Usage: webtally-sample [options] DIR\n"
         "Writes a complete sample Renegade BBS into DIR to try webtally on:\n"
         "webtally.cfg, the BBS's data files under BBS, the page templates\n"
         "under TEMPLATES and an empty WWW folder for the pages.\n"
         "\n"
         "Options:\n"
         "  --today YYYY-MM-DD  date the sample is made for (default: today)\n"
         "  --users N           records in USERS.DAT, the sysop's own included (default "
      << d.users << ")\n"
      << "  --callers N         records in LASTON.DAT (default " << d.callers << ")\n"
      << "  --days N            records in HISTORY.DAT, one per day (default " << d.days
      << ")\n"
      << "  --bbses N           records in BBSLIST.DAT (default " << d.bbses << ")\n"
      << "  --nodes N           records in MULTNODE.DAT (default " << d.nodes << ")\n"
      << "  --shown-callers N   last callers listed on their page (default "
      << sampleSettings().lastCallersLength << ")\n"
      << "  --shown-days N      days listed on the history page (default "
      << sampleSettings().dailyStatsLength << ")\n"
      << "  --help              show this text\n"
         "\n"
         "A count may be 0 to "
      << kMaxCount
      << ". Larger counts than the defaults add generated\n"
         "records after the handcrafted ones; smaller ones keep the first.\n"
         "The two lengths may be 1 to "
      << kMaxShown << ", as in webtally's settings editor.\n";
}

// Not derived from std::exception: run catches it by its own type around parseArguments, and the
// later catch for std::exception would let it through. Code that throws it must be called within
// that first try.
struct UsageError {
  std::string message;
};

std::uint32_t parseNumber(std::string_view option, std::string_view value,
                          std::uint32_t low, std::uint32_t high) {
  std::uint32_t count = 0;
  const auto [end, error] =
      std::from_chars(value.data(), value.data() + value.size(), count);
  // from_chars stops at the first character that isn't a digit, so the end has to be checked as
  // well: "12x" parses as 12 but is refused. Empty text, a sign and a number too large for 32 bits
  // are refused too.
  if (error != std::errc() || end != value.data() + value.size() ||
      count < low || count > high) {
    throw UsageError{std::string(option) + " wants a whole number from " +
                     std::to_string(low) + " to " + std::to_string(high) +
                     ", not '" + std::string(value) + "'"};
  }
  return count;
}

// Reads the three numbers in turn with p as the shared position. The length test and the digit
// counts together refuse short forms such as 2024-7-4.
std::chrono::sys_days parseDate(std::string_view value) {
  int year = 0;
  unsigned month = 0;
  unsigned day = 0;
  const char* p = value.data();
  const char* end = p + value.size();
  // Moves p on even when it fails, so the caller has to stop at the first false, as the && chain
  // below does. The digit count makes "07" pass as a month and "7" fail.
  auto number = [&](auto& out, std::size_t digits) {
    const auto r = std::from_chars(p, end, out);
    const bool ok = r.ec == std::errc() && r.ptr == p + digits;
    p = r.ptr;
    return ok;
  };
  const bool ok = value.size() == 10 && number(year, 4) && p < end && *p++ == '-' &&
                  number(month, 2) && p < end && *p++ == '-' && number(day, 2) &&
                  p == end;
  // Built even when the text didn't parse, which does no harm because ok is tested before the date
  // is used. date.ok() then refuses days that don't exist, such as 2023-02-29.
  const std::chrono::year_month_day date{std::chrono::year{year},
                                         std::chrono::month{month},
                                         std::chrono::day{day}};
  if (!ok || !date.ok() || year < 1971 || year > 2037) {
    throw UsageError{"--today wants a date YYYY-MM-DD from 1971 to 2037, not '" +
                     std::string(value) + "'"};
  }
  return std::chrono::sys_days{date};
}

// Holds the defaults until an option overwrites them. An empty today makes run take the current
// moment instead of a fixed one.
struct Arguments {
  bool help = false;
  std::optional<std::chrono::sys_days> today;
  SampleSizes sizes = defaultSampleSizes();
  SettingsValues settings = sampleSettings();
  std::string dir;
};

// Takes a value either as "--users=20" or as "--users 20"; an argument without the leading "--" is
// the DIR. When an option is repeated, the last value stands.
Arguments parseArguments(int argc, char** argv) {
  Arguments args;
  bool haveDir = false;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      args.help = true;
      // Parsing goes on after --help, so a wrong option later in the line is still reported as an
      // error.
      continue;
    }
    if (arg.size() < 2 || arg.substr(0, 2) != "--") {
      if (haveDir) {
        throw UsageError{"only one DIR please, got '" + args.dir + "' and '" +
                         std::string(arg) + "'"};
      }
      args.dir = arg;
      haveDir = true;
      continue;
    }
    std::string_view name = arg;
    // Empty means that no "=" was given. "--users=" does have a value, an empty one, which
    // parseNumber then refuses.
    std::optional<std::string_view> value;
    if (const auto eq = arg.find('='); eq != std::string_view::npos) {
      name = arg.substr(0, eq);
      value = arg.substr(eq + 1);
    }
    // Points at the field the option sets. At most one of count and shown is set, and when both
    // are null the name can only be --today once the check below has passed.
    std::uint32_t* count = name == "--users"     ? &args.sizes.users
                           : name == "--callers" ? &args.sizes.callers
                           : name == "--days"    ? &args.sizes.days
                           : name == "--bbses"   ? &args.sizes.bbses
                           : name == "--nodes"   ? &args.sizes.nodes
                                                 : nullptr;
    std::int16_t* shown = name == "--shown-callers" ? &args.settings.lastCallersLength
                          : name == "--shown-days"  ? &args.settings.dailyStatsLength
                                                    : nullptr;
    if (count == nullptr && shown == nullptr && name != "--today") {
      throw UsageError{"unknown option '" + std::string(name) + "' (see --help)"};
    }
    if (!value) {
      if (i + 1 >= argc) {
        throw UsageError{std::string(name) + " needs a value"};
      }
      // Uses up the next argument whatever it looks like: in "--users --days" the second word is
      // taken as the number and refused.
      value = argv[++i];
    }
    if (count != nullptr) {
      *count = parseNumber(name, *value, 0, kMaxCount);
    } else if (shown != nullptr) {
      *shown = static_cast<std::int16_t>(parseNumber(name, *value, 1, kMaxShown));
    } else {
      args.today = parseDate(*value);
    }
  }
  if (!args.help && !haveDir) {
    throw UsageError{"no DIR given (see --help)"};
  }
  return args;
}

// Returns the exit code: 0 after the help text or a finished sample, 1 after an error, which goes
// to std::cerr. Arguments are parsed in full before writeSampleBbs is called, so a usage error
// writes no sample.
int run(int argc, char** argv) {
  Arguments args;
  try {
    args = parseArguments(argc, argv);
  } catch (const UsageError& e) {
    std::cerr << "webtally-sample: " << e.message << '\n';
    return 1;
  }
  if (args.help) {
    printUsage(std::cout);
    return 0;
  }
  try {
    const SampleMoment moment =
        args.today ? fixedMoment(*args.today) : currentMoment();
    writeSampleBbs(args.dir, moment, args.sizes, args.settings);
  } catch (const std::exception& e) {
    std::cerr << "webtally-sample: " << e.what() << '\n';
    return 1;
  }
  std::cout << "Sample BBS written to " << args.dir << '\n'
            << "Try it: cd " << args.dir << " && webtally all\n";
  return 0;
}

}  // namespace
}  // namespace webtally

int main(int argc, char** argv) { return webtally::run(argc, argv); }
