/*
 * Generates a made-up bulletin board and writes it as the binary files the program reads, with
 * settings and page templates beside them. Values come from the sample functions, which take a
 * record index and use a hand-written row while the tables last and pseudo-random choices after
 * that; the build functions then place them at fixed byte offsets. Nothing is kept between
 * records: each is computed from the moment, the sizes and its index, so equal arguments give
 * equal records. Calls and nodes take their callers from sampleUser, which keeps names in step
 * with the user file. writeSampleBbs ties it together and streams records to disk one at a time.
 */
#include "sample/sample_bbs.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <limits>
#include <system_error>

#include "sample/sample_templates.h"

namespace webtally {

// ---------------------------------------------------------------------------
// RecordBuilder

void RecordBuilder::need(std::size_t offset, std::size_t width) const {
  // Comparing against the space left avoids a sum that could wrap around, and the subtraction is
  // reached only when offset is within the record. In 522 bytes, offset 491 leaves 31: width 31
  // fits and 32 throws.
  if (offset > bytes_.size() || width > bytes_.size() - offset) {
    throw std::logic_error("field at offset " + std::to_string(offset) +
                           " of width " + std::to_string(width) +
                           " does not fit a record of " +
                           std::to_string(bytes_.size()) + " bytes");
  }
}

// Like the other put functions it returns the builder, so a record can be written as one chain of
// fields.
RecordBuilder& RecordBuilder::putU8(std::size_t offset, std::uint8_t value) {
  need(offset, 1);
  bytes_[offset] = value;
  return *this;
}

RecordBuilder& RecordBuilder::putU16(std::size_t offset, std::uint16_t value) {
  need(offset, 2);
  // Low byte first: 0x1234 is stored as 34 12.
  bytes_[offset] = static_cast<std::uint8_t>(value & 0xFF);
  bytes_[offset + 1] = static_cast<std::uint8_t>(value >> 8);
  return *this;
}

RecordBuilder& RecordBuilder::putI16(std::size_t offset, std::int16_t value) {
  // The conversion keeps the two's complement bits, so -1 is stored as FF FF.
  return putU16(offset, static_cast<std::uint16_t>(value));
}

RecordBuilder& RecordBuilder::putI32(std::size_t offset, std::int32_t value) {
  need(offset, 4);
  // Shifting is done on the unsigned form, so the sign plays no part in it.
  const auto bits = static_cast<std::uint32_t>(value);
  // Lowest byte first: 41873 is 0xA391 and becomes 91 A3 00 00.
  for (std::size_t i = 0; i < 4; ++i) {
    bytes_[offset + i] = static_cast<std::uint8_t>((bits >> (8 * i)) & 0xFF);
  }
  return *this;
}

// Writes a Pascal string: a length byte, then room for `capacity` characters. The field therefore
// takes capacity + 1 bytes, which explains the steps between the offsets below.
RecordBuilder& RecordBuilder::putText(std::size_t offset, std::size_t capacity,
                                      std::string_view text) {
  // The length has to fit its single byte.
  if (capacity > 255) {
    throw std::logic_error("text capacity above 255");
  }
  // Text that is too long is refused rather than cut, so an oversized sample value shows up at
  // once.
  if (text.size() > capacity) {
    throw std::logic_error("text \"" + std::string(text) + "\" is longer than " +
                           std::to_string(capacity) + " characters");
  }
  // Checks the whole field and not just the text, so a wrong offset is noticed even with a short
  // or empty text.
  need(offset, 1 + capacity);
  bytes_[offset] = static_cast<std::uint8_t>(text.size());
  // Bytes of the field beyond the text are left as they were; the length byte tells where the text
  // ends.
  std::copy(text.begin(), text.end(), bytes_.begin() + offset + 1);
  return *this;
}

// ---------------------------------------------------------------------------
// Record layouts

BuiltRecord buildSettings(const SettingsValues& v) {
  // Three paths of 121 bytes each end at 363, where two 16-bit numbers follow. The prefixes start
  // at 367 and lie 31 bytes apart.
  RecordBuilder r(kSettingsSize);
  r.putText(0, 120, v.renegadePath)
      .putText(121, 120, v.outputPath)
      .putText(242, 120, v.templatePath)
      .putI16(363, v.lastCallersLength)
      .putI16(365, v.dailyStatsLength)
      .putText(367, 30, v.userPrefix)
      .putText(398, 30, v.bbsListPrefix)
      .putText(429, 30, v.lastCallersPrefix)
      .putText(460, 30, v.nodeListPrefix)
      .putText(491, 30, v.historyPrefix);
  return r.bytes();
}

BuiltRecord buildSystem(const SystemValues& v) {
  // Only some of the record is filled. The gaps, such as the one between 453 and 369's neighbours
  // on one side and 5904 on the other, keep what the builder started with.
  RecordBuilder r(kSystemSize);
  r.putText(0, 40, v.dataPath)
      .putText(369, 40, v.bbsName)
      .putText(410, 12, v.bbsPhone)
      .putText(423, 30, v.sysopName)
      .putI32(5904, v.totalCalls)
      .putI16(5908, v.totalUsers)
      .putText(5910, 40, v.nodeDataPath)
      .putU16(6365, v.daysOnline)
      .putI32(6371, v.totalTime)
      .putI32(6375, v.totalPosts)
      .putI32(6379, v.totalDownloads)
      .putI32(6383, v.totalUploads);
  return r.bytes();
}

BuiltRecord buildUser(const UserValues& v) {
  // A name field is 1 + 36 bytes, so the second starts at 37. Sex is stored as the character
  // itself.
  RecordBuilder r(kUserSize);
  r.putText(0, 36, v.userName)
      .putText(37, 36, v.realName)
      .putText(105, 30, v.location)
      .putI32(293, v.birthDate)
      .putI32(301, v.lastOnTime)
      .putU8(362, v.userFlags)
      .putU8(394, static_cast<std::uint8_t>(v.sex));
  return r.bytes();
}

BuiltRecord buildBbs(const BbsValues& v) {
  // The first eight bytes are not filled in. From there the texts follow without a gap: 8 + 31 =
  // 39, 39 + 31 = 70, 70 + 61 = 131, and so on to 292.
  RecordBuilder r(kBbsSize);
  r.putText(8, 30, v.bbsName)
      .putText(39, 30, v.sysopName)
      .putText(70, 60, v.telnetUrl)
      .putText(131, 60, v.websiteUrl)
      .putText(192, 20, v.bbsPhone)
      .putText(213, 17, v.bbsSoftware)
      .putText(231, 60, v.description)
      .putText(292, 60, v.description2);
  return r.bytes();
}

BuiltRecord buildCall(const CallValues& v) {
  // The call number ends at byte 72 and the speed starts at 77, so bytes 73 to 76 are skipped. The
  // two flags are written as 1 or 0.
  RecordBuilder r(kCallSize);
  r.putU8(0, v.nodeNumber)
      .putText(1, 36, v.userName)
      .putText(38, 30, v.location)
      .putI32(69, v.callNumber)
      .putI32(77, v.callSpeed)
      .putI32(81, v.logonTime)
      .putI32(85, v.logoffTime)
      .putU8(89, v.newUser ? 1 : 0)
      .putU8(90, v.hidden ? 1 : 0);
  return r.bytes();
}

BuiltRecord buildNode(const NodeValues& v) {
  // The logon time ends at byte 75 and the description's length byte is at 77, so byte 76 is left
  // alone.
  RecordBuilder r(kNodeSize);
  r.putU16(0, v.nodeUser)
      .putText(2, 36, v.userName)
      .putText(39, 30, v.location)
      .putU8(70, static_cast<std::uint8_t>(v.sex))
      .putU8(71, v.age)
      .putI32(72, v.logonTime)
      .putText(77, 20, v.description)
      .putU8(98, v.nodeFlags);
  return r.bytes();
}

BuiltRecord buildDay(const DayValues& v) {
  // The date takes bytes 0 to 10. Ten 32-bit counters run from 25 to 64, and the bytes between
  // date and counters are not written.
  RecordBuilder r(kDaySize);
  r.putText(0, 10, v.historyDate)
      .putI32(25, v.callers)
      .putI32(29, v.newUsers)
      .putI32(33, v.messagePosts)
      .putI32(37, v.emailSent)
      .putI32(41, v.feedbackSent)
      .putI32(45, v.errors)
      .putI32(49, v.uploads)
      .putI32(53, v.downloads)
      .putI32(57, v.uploadKbytes)
      .putI32(61, v.downloadKbytes);
  return r.bytes();
}

// ---------------------------------------------------------------------------
// Time and chance helpers

namespace {

using std::chrono::days;
using std::chrono::seconds;
using std::chrono::sys_days;

constexpr std::int64_t kMinute = 60;
constexpr std::int64_t kHour = 3600;
constexpr std::int64_t kDay = 86400;

// Holds a value at the ends of the 32-bit range instead of letting it wrap, so a time after
// January 2038 becomes 2147483647 and not a negative number. The system totals use it for the same
// reason.
std::int32_t toUnix(std::int64_t value) {
  return static_cast<std::int32_t>(
      std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                               std::numeric_limits<std::int32_t>::max()));
}

// Seconds from 1 January 1970 to midnight of the day: 2 January 1970 gives 86400, and earlier days
// give negative values.
std::int64_t dayStart(sys_days day) {
  return std::chrono::duration_cast<seconds>(day.time_since_epoch()).count();
}

// Day and time of day are simply added, with no time zone applied. When the moment came from the
// local clock, the times in the records are local wall-clock times.
std::int64_t nowOf(const SampleMoment& m) {
  return dayStart(m.today) + m.timeOfDay.count();
}

// Birth dates before 1970 come out negative, which the signed field can hold.
std::int32_t dateOf(int year, unsigned month, unsigned day) {
  return toUnix(dayStart(sys_days{std::chrono::year{year} /
                                  std::chrono::month{month} /
                                  std::chrono::day{day}}));
}

// MM-DD-YYYY. Years before 1 (only with absurdly long histories) wrap
// around so the text always keeps its ten characters.
std::string dateText(sys_days day) {
  const std::chrono::year_month_day ymd{day};
  // The second addition and remainder are needed because % keeps the sign in C++: year -1 gives
  // -1, then 9999.
  const int year = ((static_cast<int>(ymd.year()) % 10000) + 10000) % 10000;
  char text[16];
  std::snprintf(text, sizeof text, "%02u-%02u-%04d",
                static_cast<unsigned>(ymd.month()),
                static_cast<unsigned>(ymd.day()), year);
  return text;
}

// Whole years from a birth time to today (0 when not yet born).
std::uint8_t ageOn(std::int32_t birthDate, sys_days today) {
  // Rounds down and not toward zero, so a time before 1970 still falls on its own day.
  const sys_days birthDay =
      std::chrono::floor<days>(std::chrono::sys_seconds{seconds{birthDate}});
  const std::chrono::year_month_day b{birthDay};
  const std::chrono::year_month_day t{today};
  int age = static_cast<int>(t.year()) - static_cast<int>(b.year());
  // Takes a year off while this year's birthday is still ahead: born 21 July 1979, on 4 July 2004,
  // gives 25 - 1 = 24.
  if (t.month() < b.month() || (t.month() == b.month() && t.day() < b.day())) {
    --age;
  }
  return static_cast<std::uint8_t>(std::clamp(age, 0, 255));
}

// A fixed pseudo-random number for (salt, index): same sample every run.
std::uint64_t chance(std::uint64_t salt, std::uint64_t index) {
  // Unsigned arithmetic wraps by definition, so the result is the same on each platform. The salt
  // separates the uses: two choices made with the same salt and index would get the same number,
  // so a new choice needs a salt of its own.
  std::uint64_t z = salt * 0x9E3779B97F4A7C15ULL + index + 0x632BE59BD9B4E019ULL;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

// The remainder keeps any value within the table, so callers can pass raw random numbers.
template <typename T, std::size_t N>
const T& pick(const std::array<T, N>& table, std::uint64_t value) {
  return table[value % N];
}

// ---------------------------------------------------------------------------
// Handcrafted records

struct UserSeed {
  // Texts have to fit their record fields: 36 characters for the names and 30 for the location. A
  // longer one makes buildUser throw.
  const char* userName;
  const char* realName;
  const char* location;
  int birthYear;
  unsigned birthMonth;
  unsigned birthDay;
  // 0 stands for the day of the sample itself.
  int lastOnDaysAgo;
  std::uint8_t userFlags;
  char sex;
};

// Record 0 is the sysop's own. Names are kept in capitals as Renegade does;
// some fields carry pipe colour codes and code page 437 letters as typed.
const std::array<UserSeed, 15> kUsers{{
    {"THE KEEPER", "Rudy Kellerman", "Sarasota, FL", 1963, 8, 17, 0, 0, 'M'},
    {"NIGHT OWL", "Sandra Petrakis", "Tampa, FL", 1971, 3, 14, 1, 0, 'F'},
    {"ARCHON", "Walt Brenner", "Bradenton, FL", 1966, 11, 2, 1, 0, 'M'},
    {"|10ACID |11RAIN", "Marcus Delgado", "|09Blue |15Lagoon, FL", 1979, 7, 21,
     0, 0, 'M'},
    {"JACKKNIFE", "Jack Ferreira", "Sarasota, FL", 1984, 1, 30, 1, 0, 'M'},
    {"VELVET FOG", "Dana Whitcombe", "<script>alert('pwn')</script>", 1990, 5,
     5, 1, 0, 'F'},
    {"MODEM MAUS", "J\x81rgen Sch\x94nfeld", "\x9a" "berlingen, BW", 1974, 12,
     24, 1, 0, 'M'},
    {"LE CORBEAU", "Fran\x87ois L\x82vesque", "Montr\x82" "al, QC", 1987, 6,
     1, 1, 0, 'M'},
    {"LAMER DUDE", "Kevin Spatz", "Nowhere, XX", 1995, 2, 28, 212, 0x02, 'M'},
    {"DATA WITCH", "Ingrid S\x94" "derberg", "Gainesville, FL", 1981, 10, 31,
     0, 0, 'F'},
    {"|12RED |14DRAGON", "Tommy Nguyen", "Lakeland, FL", 1975, 9, 9, 0, 0,
     'M'},
    {"BAUD WALKER", "Chris Ojeda", "Fort Myers, FL", 1982, 4, 19, 1, 0, 'M'},
    {"SUNSHINE", "Lorna Beckett", "|14St. |06Petersburg, FL", 1968, 8, 8, 0,
     0, 'F'},
    {"PIXEL PIRATE", "Ren\x82" "e Castillo", "Venice, FL", 2001, 3, 3, 0, 0,
     'F'},
    {"OLD SCHOOL", "Harold Jenks", "Punta Gorda, FL", 1952, 1, 11, 1, 0, 'M'},
}};

// Holds only what differs from call to call. Number, times, name and location are worked out in
// sampleCall.
struct CallSeed {
  std::uint32_t user;  // index into kUsers
  std::uint8_t node;
  std::int32_t speed;
  bool newUser;
  bool hidden;
};

// Oldest call first, since callLogon gives later times to higher indexes. The user numbers must
// stay below the 15 rows of kUsers for the hand-written names to appear.
const std::array<CallSeed, 18> kCalls{{
    {4, 2, 33600, false, false},  {1, 1, 28800, false, false},
    {9, 3, 14400, false, false},  {14, 1, 2400, false, false},
    {10, 2, 57600, false, false}, {6, 4, 2400, false, false},
    {12, 1, 9600, false, false},  {11, 3, 28800, false, false},
    {5, 2, 115200, false, false}, {7, 4, 33600, false, false},
    {3, 1, 115200, false, false}, {2, 1, 0, false, true},
    {1, 3, 57600, false, false},  {13, 4, 14400, true, false},
    {4, 2, 115200, false, false}, {9, 1, 33600, false, false},
    {12, 3, 57600, false, false}, {10, 2, 9600, false, false},
}};

// Number of the call at index 0; the others count up from it, and sampleSystem derives the total
// from it.
constexpr std::int32_t kFirstCallNumber = 41873;

// Some literals here and in kUsers are split in two after a hex escape. The escape would otherwise
// swallow a following letter from a to f as another digit, as with \xe1 before the final e.
const std::array<BbsValues, 8> kBbses{{
    {"Amber Static", "Quinn Harlowe", "amberstatic.example.net:2323",
     "https://amberstatic.example.net/", "813-555-0177", "Mystic",
     "Door game tournaments every weekend, message",
     "networks and a growing ANSI art gallery."},
    {"The Rusty Modem", "Ed Vargas", "telnet://rustymodem.example.org",
     "https://www.rustymodem.example.org/", "727-555-0119", "Renegade",
     "Running since 1994 on the same 486. Files,",
     "echomail, and the friendliest users around."},
    {"Cypress Swamp", "Mabel Thornquist", "bbs.cypress-swamp.example:23",
     "https://cypress-swamp.example/", "352-555-0163", "Synchronet",
     "|10Gators|07, |02moss|07 and |15good conversation|07.",
     "Twelve nodes, QWK mail, Usenet groups."},
    {"Bits & Bytes Exchange", "Otis Lindqvist", "bitsbytes.example.com",
     "https://bitsbytes.example.com/", "", "WWIV",
     "Shareware archive with over 40,000 files, all",
     "virus-checked. <Ratio-free> for new users!"},
    {"Midnight Ferry", "Carla Ruiz-Boone", "ferry.example.net:2300",
     "https://ferry.example.net/", "239-555-0108", "ENiGMA 1/2",
     "Late-night chat, text adventures and a 'quote",
     "of the day' wall since the dial-up days."},
    {"Sch\x94ne Gr\x81\xe1" "e", "Heike Lorenz", "gruesse.example.de:2323",
     "https://gruesse.example.de/", "+49 30 5550199", "Renegade",
     "Deutsch/English board with a busy FidoNet",
     "feed and lots of Amiga demo scene files."},
    {"Coral Reef Online", "Bert Okafor", "coralreef.example.org:2323",
     "https://coralreef.example.org/", "305-555-0131", "Wildcat!",
     "Scuba, fishing and boating forums. Tide tables",
     "updated daily."},
    {"Static Line", "Vera Koenig", "staticline.example.net",
     "https://staticline.example.net/", "", "Mystic",
     "Retro computing: C64, Atari, DOS. Weekly",
     "online meetups in the teleconference."},
}};

// ---------------------------------------------------------------------------
// Word tables for generated records

const std::array<const char*, 16> kHandleWords1{
    "SILENT", "CHROME", "MIDNIGHT", "ELECTRIC", "NEON",   "ROGUE",
    "SHADOW", "COSMIC", "BINARY",   "PHANTOM",  "SONIC",  "TURBO",
    "CRYSTAL", "IRON",  "STORMY",   "LUNAR"};
const std::array<const char*, 16> kHandleWords2{
    "VIPER", "WIZARD", "RAVEN",  "FALCON", "HACKER", "PILOT",
    "RIDER", "GHOST",  "SPARK",  "NOMAD",  "DRIFTER", "KNIGHT",
    "COYOTE", "BANDIT", "MONK",  "TIGER"};
// Order matters: sampleUser gives 'M' to the even places and 'F' to the odd ones.
const std::array<const char*, 16> kFirstNames{
    "Alan",  "Beth",  "Carl",  "Diane", "Eric",  "Fiona", "Gary",  "Helen",
    "Ivan",  "Julia", "Kurt",  "Laura", "Mike",  "Nora",  "Oscar", "Paula"};
const std::array<const char*, 16> kLastNames{
    "Abbott", "Barnes", "Cortez", "Dunn",   "Ellis",  "Fischer",
    "Graves", "Hughes", "Ingram", "Jansen", "Kowalski", "Lopez",
    "Mercer", "Novak",  "Ortiz",  "Pruitt"};
const std::array<const char*, 12> kCities{
    "Tampa, FL",      "Orlando, FL",  "Miami, FL",     "Ocala, FL",
    "Naples, FL",     "Atlanta, GA",  "Mobile, AL",    "Savannah, GA",
    "Pensacola, FL",  "Macon, GA",    "Tallahassee, FL", "Daytona Beach, FL"};
const std::array<const char*, 8> kSoftware{
    "Renegade", "Mystic", "Synchronet", "WWIV",
    "Telegard", "Wildcat!", "ENiGMA 1/2", "Maximus"};
const std::array<const char*, 8> kBbsWords1{
    "Lost", "Blue", "Hidden", "Golden", "Black", "Salty", "Quiet", "Red"};
const std::array<const char*, 8> kBbsWords2{
    "Harbor", "Bayou", "Lighthouse", "Marsh", "Keys", "Dunes", "Grove", "Reef"};
// Goes into a node description of at most 20 characters.
const std::array<const char*, 8> kActivities{
    "Reading messages", "Downloading files", "Playing doors",  "Main menu",
    "Posting a message", "Uploading files",  "Chatting",       "Reading e-mail"};
// The highest speed is listed twice and so is picked about twice as often as the others.
const std::array<std::int32_t, 8> kSpeeds{2400,  9600,  14400,  28800,
                                          33600, 57600, 115200, 115200};

// The index at the end makes each handle unique. The longest words and a ten-digit index give 8 +
// 1 + 7 + 1 + 10 = 27 characters, within the 36 of the name field.
std::string generatedHandle(std::uint32_t index) {
  return std::string(pick(kHandleWords1, chance(1, index))) + " " +
         pick(kHandleWords2, chance(2, index)) + " " + std::to_string(index);
}

std::uint32_t nodeCountForCalls(const SampleSizes& sizes) {
  // At least 1, because the result is used as a divisor, and at most 255, because a node number is
  // stored in one byte.
  return std::clamp<std::uint32_t>(sizes.nodes, 1, 255);
}

// Calls lie back to back before `now`: about 2.5 hours apart in a small
// sample, closer together in a large one so a million calls span ten years.
std::int64_t callSpacing(std::uint32_t callers) {
  const std::int64_t span = 10 * 365 * kDay;
  // Results are in seconds. 18 callers would give 17,520,000, which is cut to 9000; a million give
  // 315. The lower bound of 30 applies above about ten and a half million calls, and the inner
  // maximum prevents a division by zero.
  return std::clamp<std::int64_t>(span / std::max<std::uint32_t>(callers, 1),
                                  30, 150 * kMinute);
}

std::int64_t callLogon(const SampleMoment& m, const SampleSizes& sizes,
                       std::uint32_t index) {
  const std::int64_t gap = callSpacing(sizes.callers);
  // The shift is at most a third of the gap, so calls stay in order: with a gap of 9000 it is 0 to
  // 3000, which leaves at least 6000 seconds between two logons.
  const std::int64_t jitter =
      static_cast<std::int64_t>(chance(3, index) % static_cast<std::uint64_t>(gap / 3 + 1));
  // The index has to be below sizes.callers, because the difference is taken unsigned. The last
  // call starts one gap before now, plus its shift.
  return nowOf(m) - static_cast<std::int64_t>(sizes.callers - index) * gap + jitter;
}

}  // namespace

// ---------------------------------------------------------------------------
// The sample

SampleSizes defaultSampleSizes() {
  // Taken from the tables, so a row added there joins the default sample without a change here.
  return {static_cast<std::uint32_t>(kUsers.size()),
          static_cast<std::uint32_t>(kCalls.size()), 60,
          static_cast<std::uint32_t>(kBbses.size()), 4};
}

SampleMoment currentMoment() {
  const std::time_t now = std::time(nullptr);
  const std::tm* local = std::localtime(&now);
  // Falls back on the system clock, which gives UTC, when the local time cannot be worked out.
  if (local == nullptr) {
    const auto t = std::chrono::system_clock::now();
    const sys_days today = std::chrono::floor<days>(t);
    return {today, std::chrono::duration_cast<seconds>(t - today)};
  }
  // std::tm counts years from 1900 and months from 0.
  const sys_days today{std::chrono::year{local->tm_year + 1900} /
                       std::chrono::month{static_cast<unsigned>(local->tm_mon + 1)} /
                       std::chrono::day{static_cast<unsigned>(local->tm_mday)}};
  // A leap second may be reported as 60. Holding it at 59 keeps the time within the day.
  return {today, seconds{local->tm_hour * kHour + local->tm_min * kMinute +
                         std::min(local->tm_sec, 59)}};
}

SampleMoment fixedMoment(sys_days today) {
  // 20:15, that is 72900 seconds after midnight, so results depend on the given day alone.
  return {today, seconds{20 * kHour + 15 * kMinute}};
}

UserValues sampleUser(const SampleMoment& m, std::uint32_t index) {
  const std::int64_t now = nowOf(m);
  if (index < kUsers.size()) {
    const UserSeed& s = kUsers[index];
    // Between 02:00 and just before 22:00 on the day in question. For today that may lie ahead of
    // the current time, so the value returned is held to half an hour before now at the latest.
    const std::int64_t lastOn =
        dayStart(m.today - days{s.lastOnDaysAgo}) +
        static_cast<std::int64_t>(chance(4, index) % (20 * kHour)) + 2 * kHour;
    return {s.userName,
            s.realName,
            s.location,
            dateOf(s.birthYear, s.birthMonth, s.birthDay),
            toUnix(std::min(lastOn, now - 30 * kMinute)),
            s.userFlags,
            s.sex};
  }
  // One number serves three choices. Shifting by 8 and 16 bits uses other parts of it, so first
  // name, last name and city do not move together.
  const std::uint64_t c = chance(5, index);
  const std::uint32_t first = static_cast<std::uint32_t>(c % kFirstNames.size());
  // Birthdays run from 1 January 1950 to December 1999, a span of 50 times 365 days.
  const sys_days birth = sys_days{std::chrono::year{1950} / 1 / 1} +
                         days{static_cast<int>(chance(6, index) % (50 * 365))};
  // The last visit lies within the past 400 days, and each index divisible by 50 gets the flag
  // value 0x02.
  return {generatedHandle(index),
          std::string(kFirstNames[first]) + " " + pick(kLastNames, c >> 8),
          pick(kCities, c >> 16),
          toUnix(dayStart(birth)),
          toUnix(now - static_cast<std::int64_t>(chance(7, index) % (400 * kDay))),
          static_cast<std::uint8_t>(index % 50 == 0 ? 0x02 : 0x00),
          first % 2 == 0 ? 'M' : 'F'};
}

BbsValues sampleBbs(std::uint32_t index) {
  if (index < kBbses.size()) {
    return kBbses[index];
  }
  // There are only 64 word pairs, so the index is added to tell the boards apart. The host name
  // below contains it too.
  const std::string name = std::string(pick(kBbsWords1, chance(8, index))) +
                           " " + pick(kBbsWords2, chance(9, index)) + " " +
                           std::to_string(index);
  const std::string host = "board" + std::to_string(index) + ".example.net";
  return {name,
          std::string(pick(kFirstNames, chance(10, index))) + " " +
              pick(kLastNames, chance(11, index)),
          host + ":2323",
          "https://" + host + "/",
          "",
          pick(kSoftware, chance(12, index)),
          "A friendly little board with files and echomail.",
          "Telnet only; all callers welcome."};
}

CallValues sampleCall(const SampleMoment& m, const SampleSizes& sizes,
                      std::uint32_t index) {
  const std::int64_t logon = callLogon(m, sizes, index);
  // A call lasts from 3 to just under 53 minutes. In the default sample the newest one starts at
  // least 6000 seconds before now, so it is over by then.
  const std::int64_t duration =
      3 * kMinute + static_cast<std::int64_t>(chance(13, index) % (50 * kMinute));
  CallValues call;
  call.callNumber = kFirstCallNumber + static_cast<std::int32_t>(index);
  call.logonTime = toUnix(logon);
  call.logoffTime = toUnix(logon + duration);
  std::uint32_t user = 0;
  if (index < kCalls.size()) {
    const CallSeed& s = kCalls[index];
    user = s.user;
    call.nodeNumber = s.node;
    call.callSpeed = s.speed;
    call.newUser = s.newUser;
    call.hidden = s.hidden;
  } else {
    // Leaves out record 0, the sysop's: 15 users give 1 to 14. With one user or none there is
    // nothing to choose from, and a remainder by zero has to be avoided.
    user = sizes.users > 1
               ? 1 + static_cast<std::uint32_t>(chance(14, index) % (sizes.users - 1))
               : 0;
    // Goes round the nodes: with 4 of them, index 18 gets 1 + 18 % 4 = 3.
    call.nodeNumber = static_cast<std::uint8_t>(
        1 + index % nodeCountForCalls(sizes));
    call.callSpeed = pick(kSpeeds, chance(15, index));
    // Index 0 is divisible by 97 as well, but it is covered by the hand-written rows.
    call.newUser = index % 97 == 0;
  }
  // Recomputed from the user's index, so the call shows the same name and location as that user's
  // own record.
  const UserValues u = sampleUser(m, user);
  call.userName = u.userName;
  call.location = u.location;
  return call;
}

NodeValues sampleNode(const SampleMoment& m, const SampleSizes& sizes,
                      std::uint32_t index) {
  const std::int64_t now = nowOf(m);
  // Fills a node from a user's record. The cases below change single fields of the result where a
  // node is not simply in use.
  auto occupied = [&](std::uint32_t user, std::int64_t logon, const char* what) {
    const UserValues u = sampleUser(m, user);
    NodeValues n;
    // Stops at 65534 because 65535 marks a new user who has no number yet, as in case 3.
    n.nodeUser = static_cast<std::uint16_t>(std::min<std::uint32_t>(user, 65534));
    n.userName = u.userName;
    n.location = u.location;
    n.sex = u.sex;
    n.age = ageOn(u.birthDate, m.today);
    n.logonTime = toUnix(logon);
    n.description = what;
    return n;
  };
  switch (index) {
    case 0:  // a caller reading messages
      return occupied(3, now - 14 * kMinute, "Reading messages");
    case 1: {  // empty: the last caller's values are still in the record
      NodeValues n = occupied(10, now - 2 * kHour, "Logging off");
      // Only the user number is cleared, so a reader has to go by it and not by the name to see
      // that the node is empty.
      n.nodeUser = 0;
      return n;
    }
    case 2: {  // the co-sysop, on line invisibly
      NodeValues n = occupied(2, now - 41 * kMinute, "Sysop menu");
      n.nodeFlags = 0x20;
      return n;
    }
    case 3: {  // a new user signing up: nothing known about them yet
      NodeValues n;
      n.nodeUser = 65535;
      n.userName = "NEW USER";
      n.sex = 'X';
      n.logonTime = toUnix(now - 3 * kMinute);
      // Exactly 20 characters, the full width of the field; a longer text would make buildNode
      // throw.
      n.description = "New user application";
      return n;
    }
    default:
      break;
  }
  // After the four fixed nodes every third is in use: 4 and 5 are empty, 6 is occupied. At least
  // two users are required, because the choice below divides by users - 1.
  if (index % 3 != 0 || sizes.users < 2) {
    return {};
  }
  const auto user =
      1 + static_cast<std::uint32_t>(chance(16, index) % (sizes.users - 1));
  // Logged on at some point in the last 90 minutes.
  return occupied(user,
                  now - static_cast<std::int64_t>(chance(17, index) % (90 * kMinute)),
                  pick(kActivities, chance(18, index)));
}

DayValues sampleDay(const SampleMoment& m, const SampleSizes& sizes,
                    std::uint32_t index) {
  // Index 0 is the oldest day and the last index is yesterday: with 60 days, 60 days ago to 1 day
  // ago. Today has no record.
  const sys_days day = m.today - days{static_cast<std::int64_t>(sizes.days - index)};
  const unsigned weekday = std::chrono::weekday{day}.c_encoding();  // 0 = Sunday
  // Busy weekends, a Friday night bump, quiet mid-week days.
  static constexpr std::array<int, 7> kRhythm{30, 10, 8, 12, 14, 24, 34};
  // Gives 0 to range - 1, so the range must be positive. The salt tells one counter from another
  // on the same day.
  auto roll = [&](std::uint64_t salt, int range) {
    return static_cast<std::int32_t>(chance(salt, index) %
                                     static_cast<std::uint64_t>(range));
  };
  DayValues d;
  d.historyDate = dateText(day);
  // The day's base plus -4 to 17. Sunday gives 26 to 47; Tuesday's 4 to 25 is lifted to at least
  // 5. The counters below build on this, so busy days are busy throughout.
  d.callers = std::clamp(kRhythm[weekday] + roll(20, 22) - 4, 5, 60);
  const std::int32_t newUserRoll = roll(21, 10);
  // Out of ten rolls, five give no new user, three give one, and one each gives two and three.
  d.newUsers = newUserRoll < 5 ? 0 : newUserRoll < 8 ? 1 : newUserRoll < 9 ? 2 : 3;
  // From one to three posts per caller.
  d.messagePosts = d.callers + roll(22, d.callers * 2 + 1);
  // The added 2 keeps the range above zero however few callers there are.
  d.emailSent = roll(23, d.callers / 3 + 2);
  d.feedbackSent = roll(24, 3);
  d.errors = roll(25, 10) == 0 ? 1 : 0;
  d.uploads = roll(26, 7);
  d.downloads = d.callers / 2 + roll(27, 15);
  // Multiplying by the number of files keeps the two in step: a day without uploads has no
  // uploaded kilobytes. The size per file is 200 to 1999.
  d.uploadKbytes = d.uploads * (200 + roll(28, 1800));
  d.downloadKbytes = d.downloads * (150 + roll(29, 1350));
  return d;
}

SettingsValues startingSettings() {
  // The three paths are not set here; sampleSettings fills them in for the sample tree.
  SettingsValues s;
  s.lastCallersLength = 10;
  s.dailyStatsLength = 10;
  s.userPrefix = "USERS";
  s.bbsListPrefix = "BBSLIST";
  s.lastCallersPrefix = "LASTCALL";
  s.nodeListPrefix = "NODELIST";
  s.historyPrefix = "HISTORY";
  return s;
}

SettingsValues sampleSettings() {
  SettingsValues s = startingSettings();
  // These paths have to match the directories writeSampleBbs creates, and they end in a backslash
  // as the program's settings do.
  s.renegadePath = "BBS\\";
  s.outputPath = "WWW\\";
  s.templatePath = "TEMPLATES\\";
  s.dailyStatsLength = 30;
  return s;
}

SystemValues sampleSystem(const SampleSizes& sizes) {
  SystemValues s;
  // Both name directories below BBS that writeSampleBbs creates, where the data and node files are
  // put.
  s.dataPath = "BBS\\DATA\\";
  s.nodeDataPath = "BBS\\NODES\\";
  s.bbsName = "The Neon Lagoon";
  s.bbsPhone = "941-555-0142";
  s.sysopName = "The Keeper";
  // The number of the newest call: 41873 + 18 - 1 = 41890 for the default sample. Without callers
  // it is 41872, one before the first.
  const std::int64_t calls =
      static_cast<std::int64_t>(kFirstCallNumber) + sizes.callers - 1;
  s.totalCalls = toUnix(calls);
  // Record 0 is not counted, so 15 records give 14 users. An empty file gives 0, and the 16-bit
  // field stops at 32767.
  s.totalUsers = static_cast<std::int16_t>(
      std::clamp<std::int64_t>(static_cast<std::int64_t>(sizes.users) - 1, 0,
                               std::numeric_limits<std::int16_t>::max()));
  // Never less than the length of the history until the 16-bit field is full, so the board is not
  // younger than its own day records.
  s.daysOnline = static_cast<std::uint16_t>(
      std::clamp<std::uint32_t>(std::max<std::uint32_t>(sizes.days, 2917), 0, 65535));
  s.totalTime = toUnix(calls * 27);  // minutes, about 27 per call
  // A base plus a daily amount: 60 days give 18342 + 2460 = 20802.
  s.totalPosts = toUnix(18342 + static_cast<std::int64_t>(sizes.days) * 41);
  s.totalDownloads = toUnix(23607 + static_cast<std::int64_t>(sizes.days) * 19);
  s.totalUploads = toUnix(3128 + static_cast<std::int64_t>(sizes.days) * 3);
  return s;
}

// ---------------------------------------------------------------------------
// Writing

namespace {

std::string reason() {
  // Relies on the caller having set errno to 0 before the operation, or an older error would be
  // named. Streams need not set it, hence the general text.
  return errno != 0 ? std::strerror(errno) : "input/output error";
}

// Appends records to a file through a large buffer; finish() flushes and
// closes and reports any failure, a full disk included.
class RecordFileWriter {
 public:
  // Opening replaces an existing file. finish() has to be called at the end, since buffered bytes
  // are not written when the object is destroyed.
  explicit RecordFileWriter(std::filesystem::path path) : path_(std::move(path)) {
    buffer_.reserve(kBufferSize);
    errno = 0;
    out_.open(path_, std::ios::binary | std::ios::trunc);
    if (!out_) {
      fail();
    }
  }

  void add(std::string_view bytes) {
    // Makes room first, so a record is not split between two writes. A block larger than the whole
    // buffer is still accepted: the string grows, and the block goes out with the next flush.
    if (buffer_.size() + bytes.size() > kBufferSize) {
      flushBuffer();
    }
    buffer_.append(bytes);
  }

  void add(const BuiltRecord& bytes) {
    add(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  }

  void finish() {
    flushBuffer();
    errno = 0;
    // Written data may still sit in the stream, so a full disk can show up only at the flush or
    // the close; both are checked.
    out_.flush();
    if (!out_) {
      fail();
    }
    out_.close();
    if (out_.fail()) {
      fail();
    }
  }

 private:
  // 4 MiB, so many small records share one write.
  static constexpr std::size_t kBufferSize = 1 << 22;

  void flushBuffer() {
    errno = 0;
    out_.write(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
    if (!out_) {
      fail();
    }
    // Emptied only after the write succeeded, ready for the next records.
    buffer_.clear();
  }

  [[noreturn]] void fail() {
    throw SampleError("cannot write " + path_.string() + ": " + reason());
  }

  std::filesystem::path path_;
  std::ofstream out_;
  std::string buffer_;
};

void makeDirectory(const std::filesystem::path& dir) {
  std::error_code error;
  // A directory that already exists is not an error, so a sample can be written over an earlier
  // one.
  std::filesystem::create_directories(dir, error);
  if (error) {
    throw SampleError("cannot create directory " + dir.string() + ": " +
                      error.message());
  }
  // Catches a plain file under that name in case the call above reported no error for it.
  if (!std::filesystem::is_directory(dir, error)) {
    throw SampleError("cannot create directory " + dir.string() +
                      ": a file of that name is in the way");
  }
}

template <typename Make>
void writeRecords(const std::filesystem::path& path, std::uint32_t count,
                  Make make) {
  RecordFileWriter file(path);
  // Records are made and added one by one in index order, so memory use does not grow with the
  // count. A count of 0 still leaves an empty file.
  for (std::uint32_t i = 0; i < count; ++i) {
    file.add(make(i));
  }
  file.finish();
}

}  // namespace

void writeSampleBbs(const std::filesystem::path& dir, const SampleMoment& m,
                    const SampleSizes& sizes, const SettingsValues& settings) {
  const auto bbs = dir / "BBS";
  const auto data = bbs / "DATA";
  const auto nodes = bbs / "NODES";
  const auto templates = dir / "TEMPLATES";
  // Directories come first because opening a file does not create its parents. WWW stays empty
  // here; it has to exist for the program to write its pages.
  for (const auto& d : {dir, bbs, data, nodes, dir / "WWW", templates}) {
    makeDirectory(d);
  }

  // The settings are the caller's and are written as given, so their paths fit this tree only if
  // they name the same directories, as sampleSettings does.
  writeRecords(dir / "webtally.cfg", 1,
               [&](std::uint32_t) { return buildSettings(settings); });
  writeRecords(bbs / "RENEGADE.DAT", 1, [&](std::uint32_t) {
    return buildSystem(sampleSystem(sizes));
  });
  writeRecords(data / "USERS.DAT", sizes.users,
               [&](std::uint32_t i) { return buildUser(sampleUser(m, i)); });
  writeRecords(data / "BBSLIST.DAT", sizes.bbses,
               [](std::uint32_t i) { return buildBbs(sampleBbs(i)); });
  // The same moment and sizes go to calls, days, nodes and the system record. Passing different
  // ones would break the agreement between totals, dates and names.
  writeRecords(data / "LASTON.DAT", sizes.callers, [&](std::uint32_t i) {
    return buildCall(sampleCall(m, sizes, i));
  });
  writeRecords(data / "HISTORY.DAT", sizes.days, [&](std::uint32_t i) {
    return buildDay(sampleDay(m, sizes, i));
  });
  writeRecords(nodes / "MULTNODE.DAT", sizes.nodes, [&](std::uint32_t i) {
    return buildNode(sampleNode(m, sizes, i));
  });

  for (const EmbeddedFile& file : sampleTemplates()) {
    // Templates go through the same writer, so a failure is reported in the same way. A failure
    // ends the run with the files written before it still in place.
    RecordFileWriter out(templates / std::string(file.name));
    out.add(file.bytes);
    out.finish();
  }
}

}  // namespace webtally
