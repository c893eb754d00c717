/*
 * Makes a user from an index and the sample's moment: the first indexes read a handcrafted table,
 * later ones combine word lists through salted draws, so the same input gives the same person each
 * time. Calls and nodes use sampleUser for the name and location they show, which keeps them in
 * step with the user file. sampleUserRecord sits on top of it and turns a record number of a given
 * file layout back into a user index before asking for the user.
 */
#include "sample/sample_people.h"

#include <algorithm>
#include <array>

#include "datetime/unix_time.h"
#include "sample/sample_chance.h"

namespace webtally {
namespace {

using std::chrono::days;
using std::chrono::sys_days;

constexpr std::int64_t kMinute = 60;
constexpr std::int64_t kHour = 3600;
constexpr std::int64_t kDay = 86400;

// A row's position is the user's index, which the handcrafted calls and nodes refer to, so new
// rows belong at the end. Text with a hex escape is split into two literals where the next letter
// is a to f: the escape would otherwise swallow that letter as another hex digit.
struct UserSeed {
  const char* userName;
  const char* realName;
  const char* location;
  int birthYear;
  unsigned birthMonth;
  unsigned birthDay;
  int lastOnDaysAgo;
  bool deleted;
  char sex;
};

// Record 0 is the sysop's own. Names are kept in capitals as Renegade does;
// some fields carry pipe colour codes and code page 437 letters as typed.
const std::array<UserSeed, 15> kUsers{{
    {"THE KEEPER", "Rudy Kellerman", "Sarasota, FL", 1963, 8, 17, 0, false, 'M'},
    {"NIGHT OWL", "Sandra Petrakis", "Tampa, FL", 1971, 3, 14, 1, false, 'F'},
    {"ARCHON", "Walt Brenner", "Bradenton, FL", 1966, 11, 2, 1, false, 'M'},
    {"|10ACID |11RAIN", "Marcus Delgado", "|09Blue |15Lagoon, FL", 1979, 7, 21, 0, false, 'M'},
    {"JACKKNIFE", "Jack Ferreira", "Sarasota, FL", 1984, 1, 30, 1, false, 'M'},
    {"VELVET FOG", "Dana Whitcombe", "<script>alert('pwn')</script>", 1990, 5, 5, 1, false, 'F'},
    {"MODEM MAUS", "J\x81rgen Sch\x94nfeld",
     "\x9a"
     "berlingen, BW",
     1974, 12, 24, 1, false, 'M'},
    {"LE CORBEAU", "Fran\x87ois L\x82vesque",
     "Montr\x82"
     "al, QC",
     1987, 6, 1, 1, false, 'M'},
    {"LAMER DUDE", "Kevin Spatz", "Nowhere, XX", 1995, 2, 28, 212, true, 'M'},
    {"DATA WITCH",
     "Ingrid S\x94"
     "derberg",
     "Gainesville, FL", 1981, 10, 31, 0, false, 'F'},
    {"|12RED |14DRAGON", "Tommy Nguyen", "Lakeland, FL", 1975, 9, 9, 0, false, 'M'},
    {"BAUD WALKER", "Chris Ojeda", "Fort Myers, FL", 1982, 4, 19, 1, false, 'M'},
    {"SUNSHINE", "Lorna Beckett", "|14St. |06Petersburg, FL", 1968, 8, 8, 0, false, 'F'},
    {"PIXEL PIRATE",
     "Ren\x82"
     "e Castillo",
     "Venice, FL", 2001, 3, 3, 0, false, 'F'},
    {"OLD SCHOOL", "Harold Jenks", "Punta Gorda, FL", 1952, 1, 11, 1, false, 'M'},
}};

const std::array<const char*, 16> kHandleWords1{"SILENT",  "CHROME", "MIDNIGHT", "ELECTRIC", "NEON",  "ROGUE",
                                                "SHADOW",  "COSMIC", "BINARY",   "PHANTOM",  "SONIC", "TURBO",
                                                "CRYSTAL", "IRON",   "STORMY",   "LUNAR"};
const std::array<const char*, 16> kHandleWords2{"VIPER",  "WIZARD", "RAVEN", "FALCON", "HACKER",  "PILOT",
                                                "RIDER",  "GHOST",  "SPARK", "NOMAD",  "DRIFTER", "KNIGHT",
                                                "COYOTE", "BANDIT", "MONK",  "TIGER"};
// Men's names stand at even positions and women's at odd ones, because sampleUser derives the sex
// from the position. Keep the alternation and an even length when changing the list.
const std::array<const char*, 16> kFirstNames{"Alan", "Beth",  "Carl", "Diane", "Eric", "Fiona", "Gary",  "Helen",
                                              "Ivan", "Julia", "Kurt", "Laura", "Mike", "Nora",  "Oscar", "Paula"};
const std::array<const char*, 16> kLastNames{"Abbott", "Barnes", "Cortez", "Dunn",   "Ellis",    "Fischer",
                                             "Graves", "Hughes", "Ingram", "Jansen", "Kowalski", "Lopez",
                                             "Mercer", "Novak",  "Ortiz",  "Pruitt"};
const std::array<const char*, 12> kCities{"Tampa, FL",     "Orlando, FL", "Miami, FL",       "Ocala, FL",
                                          "Naples, FL",    "Atlanta, GA", "Mobile, AL",      "Savannah, GA",
                                          "Pensacola, FL", "Macon, GA",   "Tallahassee, FL", "Daytona Beach, FL"};

// The two lists give only 256 pairs, so the index at the end is what keeps handles unique.
std::string generatedHandle(std::uint32_t index) {
  return std::string(pick(kHandleWords1, chance(1, index))) + " " + pick(kHandleWords2, chance(2, index)) + " " +
         std::to_string(index);
}

// Midnight at the start of that day; the month and day must form a real date, as nothing here
// checks them.
std::int32_t dateOf(int year, unsigned month, unsigned day) {
  return storedTime(dayStart(sys_days{std::chrono::year{year} / std::chrono::month{month} / std::chrono::day{day}}));
}

}  // namespace

static_assert(kUserWithoutBirthDate > 0 && kUserWithoutBirthDate < kUsers.size(), "a handcrafted user, not the sysop");

std::uint32_t handcraftedUserCount() { return static_cast<std::uint32_t>(kUsers.size()); }

// Takes numbers of whatever size, since pick wraps them to the length of the list.
std::string personName(std::uint64_t firstPick, std::uint64_t lastPick) {
  return std::string(pick(kFirstNames, firstPick)) + " " + pick(kLastNames, lastPick);
}

UserValues sampleUser(const SampleMoment& m, std::uint32_t index) {
  const std::int64_t now = momentSeconds(m);
  if (index < kUsers.size()) {
    const UserSeed& s = kUsers[index];
    // Last on some time that day after 2 am, but never in the last half hour.
    const std::int64_t lastOn = dayStart(m.today - days{s.lastOnDaysAgo}) +
                                static_cast<std::int64_t>(chance(4, index) % (20 * kHour)) + 2 * kHour;
    // Filled by position, so the order must match the fields of UserValues. For a user last on 0
    // days ago the drawn hour, between 2 am and 10 pm, can lie ahead of the moment; the minimum
    // then pulls it back to half an hour before.
    return {s.userName,
            s.realName,
            s.location,
            dateOf(s.birthYear, s.birthMonth, s.birthDay),
            storedTime(std::min(lastOn, now - 30 * kMinute)),
            s.deleted,
            s.sex};
  }
  // One draw serves several choices by using different bits: the low ones for the first name and
  // sex, those from bit 8 for the last name, those from bit 16 for the city. If c % 16 is 5, the
  // name is Fiona and the sex F.
  const std::uint64_t c = chance(5, index);
  // Adds 0 to 18,249 days, so births run from 1 January 1950 to 19 December 1999.
  const sys_days birth =
      sys_days{std::chrono::year{1950} / 1 / 1} + days{static_cast<int>(chance(6, index) % (50 * 365))};
  return {generatedHandle(index),
          personName(c, c >> 8),
          pick(kCities, c >> 16),
          storedTime(dayStart(birth)),
          storedTime(now - static_cast<std::int64_t>(chance(7, index) % (400 * kDay))),
          index % 50 == 0,
          c % kFirstNames.size() % 2 == 0 ? 'M' : 'F'};
}

// The inverse of userRecordOf: where record 0 is the template, record 12 holds user 11.
UserValues sampleUserRecord(const SampleMoment& m, std::uint32_t record, const BbsLayouts& layouts) {
  if (layouts.userTemplateAtZero) {
    // What a new board's template holds: the name a new user's record
    // starts with, blanks for what the BBS asks, and a birth date it asks.
    if (record == 0) return {"USERNAME", " ", " ", layouts.noDates[0], 0, false, ' '};
    --record;
  }
  UserValues user = sampleUser(m, record);
  // Compares the user index, as record has been lowered by now where there is a template. A first
  // noDates entry of 0 leaves the birth date from the table in place.
  if (record == kUserWithoutBirthDate && layouts.noDates[0] != 0) user.birthDate = layouts.noDates[0];
  return user;
}

}  // namespace webtally
