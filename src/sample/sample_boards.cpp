#include "sample/sample_boards.h"

#include <algorithm>
#include <array>
#include <charconv>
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

std::string generatedName(std::uint32_t index) {
  return std::string(pick(kBbsWords1, chance(8, index))) + " " + pick(kBbsWords2, chance(9, index)) + " " +
         std::to_string(index);
}

// Generated names are "WORD1 WORD2 INDEX". No word holds a space, so two
// names with different words are in the order of "WORD1 WORD2 ", and two
// with the same words in that of their indices' digits as texts. A key
// that sorts as the name does: the rank of the two words, then the digits
// each as 1 to 10 in base 11, padded to ten places with 0, which sorts a
// shorter text before a longer one that starts with it.
constexpr int kDigitPlaces = 10;
constexpr std::uint64_t kDigitKeys = 25'937'424'601;  // 11 to the 10th

std::uint64_t generatedNameKey(std::uint32_t index) {
  static const std::array<std::array<std::uint64_t, 8>, 8> wordRanks = [] {
    std::array<std::string, 64> words;
    for (std::size_t i = 0; i < words.size(); ++i) {
      words[i] = std::string(kBbsWords1[i / 8]) + " " + kBbsWords2[i % 8] + " ";
    }
    std::array<std::array<std::uint64_t, 8>, 8> ranks{};
    for (std::size_t i = 0; i < words.size(); ++i) {
      ranks[i / 8][i % 8] = static_cast<std::uint64_t>(
          std::count_if(words.begin(), words.end(), [&](const std::string& other) { return other < words[i]; }));
    }
    return ranks;
  }();
  std::array<char, kDigitPlaces> digits{};
  const char* const end = std::to_chars(digits.data(), digits.data() + digits.size(), index).ptr;
  std::uint64_t key = 0;
  for (const char* p = digits.data(); p < digits.data() + kDigitPlaces; ++p) {
    key = key * 11 + (p < end ? static_cast<std::uint64_t>(*p - '0' + 1) : 0);
  }
  return wordRanks[chance(8, index) % 8][chance(9, index) % 8] * kDigitKeys + key;
}

std::uint32_t indexOfNameKey(std::uint64_t key) {
  const std::uint64_t digits = key % kDigitKeys;
  std::uint64_t place = kDigitKeys / 11;
  std::uint32_t index = 0;
  for (int i = 0; i < kDigitPlaces; ++i, place /= 11) {
    const std::uint64_t digit = digits / place % 11;
    if (digit != 0) index = index * 10 + static_cast<std::uint32_t>(digit - 1);
  }
  return index;
}

}  // namespace

std::uint32_t handcraftedBbsCount() { return static_cast<std::uint32_t>(kBbses.size()); }

BbsValues sampleBbs(std::uint32_t index) {
  if (index < kBbses.size()) return kBbses[index];
  const std::string name = generatedName(index);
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

std::vector<std::uint32_t> bbsNameOrder(std::uint32_t count) {
  std::vector<std::uint32_t> order;
  if (count == 0) return order;
  order.reserve(count);
  order.push_back(0);
  // The generated boards by their keys, which are all different, and the
  // handcrafted ones after board 0 by name, put in among them.
  const auto handcrafted = std::min<std::uint32_t>(count, handcraftedBbsCount());
  std::vector<std::uint64_t> keys;
  keys.reserve(count - handcrafted);
  for (std::uint32_t i = handcrafted; i < count; ++i) keys.push_back(generatedNameKey(i));
  std::sort(keys.begin(), keys.end());
  std::vector<std::uint32_t> crafted;
  for (std::uint32_t i = 1; i < handcrafted; ++i) crafted.push_back(i);
  std::sort(crafted.begin(), crafted.end(),
            [](std::uint32_t a, std::uint32_t b) { return kBbses[a].bbsName < kBbses[b].bbsName; });
  auto next = keys.begin();
  auto take = [&](std::vector<std::uint64_t>::iterator until) {
    for (; next != until; ++next) order.push_back(indexOfNameKey(*next));
  };
  for (std::uint32_t c : crafted) {
    const std::string& name = kBbses[c].bbsName;
    take(std::partition_point(next, keys.end(),
                              [&](std::uint64_t key) { return generatedName(indexOfNameKey(key)) < name; }));
    order.push_back(c);
  }
  take(keys.end());
  return order;
}

}  // namespace webtally
