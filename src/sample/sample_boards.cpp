#include "sample/sample_boards.h"

#include <array>
#include <string>

#include "sample/sample_chance.h"
#include "sample/sample_people.h"

namespace webtally {
namespace {

// Some descriptions carry pipe colour codes, markup characters and code
// page 437 letters, as sysops type them.
const std::array<BbsValues, 8> kBbses{{
    {"Amber Static", "Quinn Harlowe", "amberstatic.example.net:2323", "https://amberstatic.example.net/",
     "813-555-0177", "Mystic", "Door game tournaments every weekend, message",
     "networks and a growing ANSI art gallery."},
    {"The Rusty Modem", "Ed Vargas", "telnet://rustymodem.example.org", "https://www.rustymodem.example.org/",
     "727-555-0119", "Renegade", "Running since 1994 on the same 486. Files,",
     "echomail, and the friendliest users around."},
    {"Cypress Swamp", "Mabel Thornquist", "bbs.cypress-swamp.example:23", "https://cypress-swamp.example/",
     "352-555-0163", "Synchronet", "|10Gators|07, |02moss|07 and |15good conversation|07.",
     "Twelve nodes, QWK mail, Usenet groups."},
    {"Bits & Bytes Exchange", "Otis Lindqvist", "bitsbytes.example.com", "https://bitsbytes.example.com/", "", "WWIV",
     "Shareware archive with over 40,000 files, all", "virus-checked. <Ratio-free> for new users!"},
    {"Midnight Ferry", "Carla Ruiz-Boone", "ferry.example.net:2300", "https://ferry.example.net/", "239-555-0108",
     "ENiGMA 1/2", "Late-night chat, text adventures and a 'quote", "of the day' wall since the dial-up days."},
    {"Sch\x94ne Gr\x81\xe1"
     "e",
     "Heike Lorenz", "gruesse.example.de:2323", "https://gruesse.example.de/", "+49 30 5550199", "Renegade",
     "Deutsch/English board with a busy FidoNet", "feed and lots of Amiga demo scene files."},
    {"Coral Reef Online", "Bert Okafor", "coralreef.example.org:2323", "https://coralreef.example.org/", "305-555-0131",
     "Wildcat!", "Scuba, fishing and boating forums. Tide tables", "updated daily."},
    {"Static Line", "Vera Koenig", "staticline.example.net", "https://staticline.example.net/", "", "Mystic",
     "Retro computing: C64, Atari, DOS. Weekly", "online meetups in the teleconference."},
}};

const std::array<const char*, 8> kSoftware{"Renegade", "Mystic",   "Synchronet", "WWIV",
                                           "Telegard", "Wildcat!", "ENiGMA 1/2", "Maximus"};
const std::array<const char*, 8> kBbsWords1{"Lost", "Blue", "Hidden", "Golden", "Black", "Salty", "Quiet", "Red"};
const std::array<const char*, 8> kBbsWords2{"Harbor", "Bayou", "Lighthouse", "Marsh", "Keys", "Dunes", "Grove", "Reef"};

}  // namespace

std::uint32_t handcraftedBbsCount() { return static_cast<std::uint32_t>(kBbses.size()); }

BbsValues sampleBbs(std::uint32_t index) {
  if (index < kBbses.size()) return kBbses[index];
  const std::string name = std::string(pick(kBbsWords1, chance(8, index))) + " " + pick(kBbsWords2, chance(9, index)) +
                           " " + std::to_string(index);
  const std::string host = "board" + std::to_string(index) + ".example.net";
  return {name,
          personName(chance(10, index), chance(11, index)),
          host + ":2323",
          "https://" + host + "/",
          "",
          pick(kSoftware, chance(12, index)),
          "A friendly little board with files and echomail.",
          "Telnet only; all callers welcome."};
}

}  // namespace webtally
