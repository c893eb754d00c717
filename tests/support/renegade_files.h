#pragma once

// For tests: the BBS's files as the tests build them, byte by byte at
// offsets written out here and nowhere else: webtally.cfg, then the
// records of Renegade Y2K and of Renegade 1.19 to 1.40, and plain values
// that stand for a record's fields with the bytes they make. The program's
// own layouts are never used, so a reader's offsets are checked against
// these and not against themselves.
//
// Header-only and independent of the program's code, as record_builder.h
// is, so that the end-to-end tests, which link none of it, can use it too.

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "record_builder.h"

namespace webtally::renegade_files {

// --- webtally.cfg ----------------------------------------------------------

// One 522-byte record of counted strings (a length byte, then the field's
// capacity) and two little-endian 16-bit numbers.
namespace cfg {
constexpr std::size_t size = 522;
constexpr std::size_t pathCapacity = 120;
constexpr std::size_t prefixCapacity = 30;
constexpr std::size_t renegadePath = 0;
constexpr std::size_t outputPath = 121;
constexpr std::size_t templatePath = 242;
constexpr std::size_t lastCallersLength = 363;
constexpr std::size_t historyDays = 365;
constexpr std::size_t userPrefix = 367;
constexpr std::size_t bbsListPrefix = 398;
constexpr std::size_t lastCallersPrefix = 429;
constexpr std::size_t nodeListPrefix = 460;
constexpr std::size_t historyPrefix = 491;
}  // namespace cfg

// --- Record layouts --------------------------------------------------------

// The two families of record layouts.
enum class Layout { y2k, v119 };

inline const char* nameOf(Layout layout) { return layout == Layout::y2k ? "Y2K" : "1.19"; }

// RENEGADE.DAT. Y2K's record is 9473 bytes; the 1.19 one is 11392 bytes
// and grew at its end in later releases (11422, 11471, 11473).
struct SystemAt {
  std::size_t size;
  std::size_t dataPath;
  std::size_t bbsName;
  std::size_t bbsPhone;
  std::size_t sysopName;
  std::size_t totalCalls;
  std::size_t totalUsers;
  std::size_t daysOnline;
  std::size_t totalTime;
  std::size_t totalPosts;
  std::size_t totalDownloads;
  std::size_t totalUploads;
};
constexpr SystemAt kY2kSystem{.size = 9473,
                              .dataPath = 0,
                              .bbsName = 369,
                              .bbsPhone = 410,
                              .sysopName = 423,
                              .totalCalls = 5904,
                              .totalUsers = 5908,
                              .daysOnline = 6365,
                              .totalTime = 6371,
                              .totalPosts = 6375,
                              .totalDownloads = 6379,
                              .totalUploads = 6383};
constexpr SystemAt kV119System{.size = 11392,
                               .dataPath = 275,
                               .bbsName = 808,
                               .bbsPhone = 901,
                               .sysopName = 849,
                               .totalCalls = 1704,
                               .totalUsers = 1660,
                               .daysOnline = 1678,
                               .totalTime = 1716,
                               .totalPosts = 1720,
                               .totalDownloads = 1724,
                               .totalUploads = 1728};
// Y2K's directory of MULTNODE.DAT; 1.19 keeps that file under dataPath.
constexpr std::size_t kY2kNodeDataPath = 5910;
// 1.19's sum of past days' callers, next to the caller number 1704.
constexpr std::size_t kV119HistoryCalls = 1712;

inline const SystemAt& systemAt(Layout layout) { return layout == Layout::y2k ? kY2kSystem : kV119System; }

// USERS.DAT.
struct UserAt {
  std::size_t size;
  std::size_t userName;
  std::size_t realName;
  std::size_t location;
  std::size_t birthDate;
  std::size_t lastOnTime;
  std::size_t userFlags;
  std::size_t sex;
};
constexpr UserAt kY2kUser{.size = 512,
                          .userName = 0,
                          .realName = 37,
                          .location = 105,
                          .birthDate = 293,
                          .lastOnTime = 301,
                          .userFlags = 362,
                          .sex = 394};
constexpr UserAt kV119User{.size = 562,
                           .userName = 0,
                           .realName = 37,
                           .location = 105,
                           .birthDate = 418,
                           .lastOnTime = 426,
                           .userFlags = 560,
                           .sex = 400};

// BBSLIST.DAT: Y2K runs read 603-byte records; 1.19 ones read 595-byte
// records, or 706-byte records in a file whose size only 706 divides.
struct BbsAt {
  std::size_t size;
  std::size_t bbsName;
  std::size_t sysopName;
  std::size_t telnetUrl;
  std::size_t websiteUrl;
  std::size_t bbsPhone;
  std::size_t bbsSoftware;
  std::size_t description;
  std::size_t description2;
};
constexpr BbsAt kBbs603{.size = 603,
                        .bbsName = 8,
                        .sysopName = 39,
                        .telnetUrl = 70,
                        .websiteUrl = 131,
                        .bbsPhone = 192,
                        .bbsSoftware = 213,
                        .description = 231,
                        .description2 = 292};
constexpr BbsAt kBbs595{.size = 595,
                        .bbsName = 8,
                        .sysopName = 39,
                        .telnetUrl = 70,
                        .websiteUrl = 131,
                        .bbsPhone = 192,
                        .bbsSoftware = 213,
                        .description = 231,
                        .description2 = 292};
constexpr BbsAt kBbs706{.size = 706,
                        .bbsName = 14,
                        .sysopName = 45,
                        .telnetUrl = 76,
                        .websiteUrl = 137,
                        .bbsPhone = 198,
                        .bbsSoftware = 250,
                        .description = 338,
                        .description2 = 399};
// In the 706-byte record: the number of nodes and the telnet port.
constexpr std::size_t kBbs706MaxNodes = 8;
constexpr std::size_t kBbs706Port = 12;

// Y2K's BBSLIST.BBS: 256-byte records linked through `next`.
namespace listbbs {
constexpr std::size_t size = 256;
constexpr std::size_t bbsPhone = 0;
constexpr std::size_t bbsName = 21;
constexpr std::size_t sysopName = 52;
constexpr std::size_t description = 83;
constexpr std::size_t bbsSoftware = 144;
constexpr std::size_t next = 174;
}  // namespace listbbs

// LASTON.DAT is the same in both layouts.
namespace call {
constexpr std::size_t size = 128;
constexpr std::size_t nodeNumber = 0;
constexpr std::size_t userName = 1;
constexpr std::size_t location = 38;
constexpr std::size_t callNumber = 69;
constexpr std::size_t callSpeed = 77;
constexpr std::size_t logonTime = 81;
constexpr std::size_t logoffTime = 85;
constexpr std::size_t newUser = 89;
constexpr std::size_t hidden = 90;
}  // namespace call

// MULTNODE.DAT.
struct NodeAt {
  std::size_t size;
  std::size_t nodeUser;
  std::size_t userName;
  std::size_t location;
  std::size_t sex;
  std::size_t age;
  std::size_t logonTime;
  std::size_t description;
  std::size_t nodeFlags;
};
constexpr NodeAt kY2kNode{.size = 198,
                          .nodeUser = 0,
                          .userName = 2,
                          .location = 39,
                          .sex = 70,
                          .age = 71,
                          .logonTime = 72,
                          .description = 77,
                          .nodeFlags = 98};
constexpr NodeAt kV119Node{.size = 228,
                           .nodeUser = 0,
                           .userName = 2,
                           .location = 39,
                           .sex = 70,
                           .age = 71,
                           .logonTime = 72,
                           .description = 77,
                           .nodeFlags = 128};

// HISTORY.DAT: ten counters, four bytes apart, from `callers` on (callers,
// new users, posts, e-mail, feedback, errors, uploads, downloads, upload
// KB, download KB). Y2K stores the date as text, 1.19 as a time stamp.
constexpr std::size_t kY2kDaySize = 65;
constexpr std::size_t kY2kDayDate = 0;
constexpr std::size_t kY2kDayCallers = 25;
constexpr std::size_t kV119DaySize = 132;
constexpr std::size_t kV119DayDate = 0;
constexpr std::size_t kV119DayActive = 4;
constexpr std::size_t kV119DayCallers = 8;

// --- Moments the fixtures use ---------------------------------------------

// 2001-09-09 00:05:00 UTC, five minutes past midnight of the stored date.
constexpr std::int32_t kJustAfterMidnight = 999993900;
// 2001-09-09 01:46:40 UTC.
constexpr std::int32_t kBillennium = 1000000000;
// 1970-07-04 00:00:00 UTC.
constexpr std::int32_t kJuly4th1970 = 15897600;
// 2000-02-29 00:00:00 UTC.
constexpr std::int32_t kLeapDay2000 = 951782400;
// 1.19 stores history days at midnight plus one second.
constexpr std::int32_t kJune12th2026 = 1781222401;
constexpr std::int32_t kJune13th2026 = 1781308801;
constexpr std::int32_t kJune14th2026 = 1781395201;

// --- Values and their bytes ------------------------------------------------

// webtally.cfg's values; the defaults are those of the tests' small BBSes.
struct Settings {
  std::string renegadePath = "BBS\\";
  std::string outputPath = "WWW\\";
  std::string templatePath = "TPL\\";
  std::int16_t lastCallersLength = 3;
  std::int16_t historyDays = 2;
  std::string userPrefix = "USR";
  std::string bbsListPrefix = "BBSL";
  std::string lastCallersPrefix = "LAST";
  std::string nodeListPrefix = "NODE";
  std::string historyPrefix = "HIST";
};

// The settings of a new BBS (ten last callers, thirty days, the default
// prefixes) with these directories.
inline Settings newBoardSettings(std::string renegadePath, std::string outputPath, std::string templatePath) {
  return {.renegadePath = std::move(renegadePath),
          .outputPath = std::move(outputPath),
          .templatePath = std::move(templatePath),
          .lastCallersLength = 10,
          .historyDays = 30,
          .userPrefix = "USERS",
          .bbsListPrefix = "BBSLIST",
          .lastCallersPrefix = "LASTCALL",
          .nodeListPrefix = "NODELIST",
          .historyPrefix = "HISTORY"};
}

// The settings of the small boards of the run's unit tests: RENEGADE.DAT
// in RG\, pages to WWW\ from TPL\, ten last callers and ten days, and
// one-letter prefixes (U, B, L, N, H).
inline Settings smallBoardSettings() {
  return {.renegadePath = "RG\\",
          .outputPath = "WWW\\",
          .templatePath = "TPL\\",
          .lastCallersLength = 10,
          .historyDays = 10,
          .userPrefix = "U",
          .bbsListPrefix = "B",
          .lastCallersPrefix = "L",
          .nodeListPrefix = "N",
          .historyPrefix = "H"};
}

// The record for `s`. The bytes after the text of each field named in
// `noisy` (by its offset) are filled with non-zero bytes, as a file written
// by an older program may have them.
inline std::string bytesOf(const Settings& s, const std::set<std::size_t>& noisy = {}) {
  TestRecord record(cfg::size);
  const std::pair<std::size_t, const std::string*> texts[] = {
      {cfg::renegadePath, &s.renegadePath},     {cfg::outputPath, &s.outputPath},
      {cfg::templatePath, &s.templatePath},     {cfg::userPrefix, &s.userPrefix},
      {cfg::bbsListPrefix, &s.bbsListPrefix},   {cfg::lastCallersPrefix, &s.lastCallersPrefix},
      {cfg::nodeListPrefix, &s.nodeListPrefix}, {cfg::historyPrefix, &s.historyPrefix},
  };
  for (const auto& [at, value] : texts) {
    record.text(at, *value);
    if (noisy.count(at) == 0) continue;
    const std::size_t capacity = at < cfg::lastCallersLength ? cfg::pathCapacity : cfg::prefixCapacity;
    for (std::size_t i = at + 1 + value->size(); i <= at + capacity; ++i) {
      record.u8(i, static_cast<std::uint8_t>(0x80 | ((i * 37) & 0x7F)));
    }
  }
  return record.s16(cfg::lastCallersLength, s.lastCallersLength).s16(cfg::historyDays, s.historyDays).bytes();
}

// RENEGADE.DAT's values; the defaults are those of the small BBSes.
struct System {
  std::string dataPath = "BBS\\DATA\\";
  std::string bbsName = "Dark Realm";
  std::string bbsPhone = "555-0100";
  std::string sysopName = "Vosk";
  std::int32_t totalCalls = 123456;
  std::uint16_t totalUsersBits = 0xFFFF;
  // Y2K's alone; 1.19 reads MULTNODE.DAT under `dataPath`.
  std::string nodeDataPath = "BBS\\NODES\\";
  std::uint16_t daysOnlineBits = 0xFFFF;
  std::int32_t totalTime = -5;
  std::int32_t totalPosts = 77;
  std::int32_t totalDownloads = 88;
  std::int32_t totalUploads = 99;
};

// Puts the fields of `s` at the offsets of `layout`; the two layouts use
// bytes apart from each other, so one record can hold both.
inline void put(TestRecord& r, Layout layout, const System& s) {
  const SystemAt& at = systemAt(layout);
  r.text(at.dataPath, s.dataPath)
      .text(at.bbsName, s.bbsName)
      .text(at.bbsPhone, s.bbsPhone)
      .text(at.sysopName, s.sysopName)
      .s32(at.totalCalls, s.totalCalls)
      .u16(at.totalUsers, s.totalUsersBits)
      .u16(at.daysOnline, s.daysOnlineBits)
      .s32(at.totalTime, s.totalTime)
      .s32(at.totalPosts, s.totalPosts)
      .s32(at.totalDownloads, s.totalDownloads)
      .s32(at.totalUploads, s.totalUploads);
  if (layout == Layout::y2k) r.text(kY2kNodeDataPath, s.nodeDataPath);
}

// The system record of `layout`'s own size.
inline std::string bytesOf(Layout layout, const System& s) {
  TestRecord r(systemAt(layout).size);
  put(r, layout, s);
  return r.bytes();
}

struct User {
  std::string name{};
  std::string realName{};
  std::string location{};
  std::int32_t birthDate = 0;
  std::int32_t lastOnTime = 0;
  std::uint8_t flags = 0;
  char sex = 'M';
};

inline std::string bytesOf(Layout layout, const User& u) {
  const UserAt& at = layout == Layout::y2k ? kY2kUser : kV119User;
  return TestRecord(at.size)
      .text(at.userName, u.name)
      .text(at.realName, u.realName)
      .text(at.location, u.location)
      .s32(at.birthDate, u.birthDate)
      .s32(at.lastOnTime, u.lastOnTime)
      .u8(at.userFlags, u.flags)
      .u8(at.sex, static_cast<std::uint8_t>(u.sex))
      .bytes();
}

// Texts fit every BBS-list record: a software name of up to 8 characters,
// a phone number of up to 20, names of up to 30, the rest up to 60.
struct Bbs {
  std::string name{};
  std::string sysop{};
  std::string telnet{};
  std::string website{};
  std::string phone{};
  std::string software{};
  std::string description{};
  std::string description2{};
};

inline std::string bytesOf(const BbsAt& at, const Bbs& b) {
  return TestRecord(at.size)
      .text(at.bbsName, b.name)
      .text(at.sysopName, b.sysop)
      .text(at.telnetUrl, b.telnet)
      .text(at.websiteUrl, b.website)
      .text(at.bbsPhone, b.phone)
      .text(at.bbsSoftware, b.software)
      .text(at.description, b.description)
      .text(at.description2, b.description2)
      .bytes();
}

// BBSLIST.DAT's record as each layout reads it by default.
inline std::string bytesOf(Layout layout, const Bbs& b) {
  return bytesOf(layout == Layout::y2k ? kBbs603 : kBbs595, b);
}

// A BBSLIST.BBS record; it has no telnet, web or second description field.
inline std::string listRecord(const Bbs& b, std::int32_t next) {
  return TestRecord(listbbs::size)
      .text(listbbs::bbsPhone, b.phone)
      .text(listbbs::bbsName, b.name)
      .text(listbbs::sysopName, b.sysop)
      .text(listbbs::description, b.description)
      .text(listbbs::bbsSoftware, b.software)
      .s32(listbbs::next, next)
      .bytes();
}

struct Call {
  std::uint8_t node = 1;
  std::string name{};
  std::string location{};
  std::int32_t number = 0;
  std::int32_t speed = 0;
  std::int32_t logon = 0;
  std::int32_t logoff = 0;
  std::uint8_t newUser = 0;
  std::uint8_t hidden = 0;
};

// The same in both layouts.
inline std::string bytesOf(const Call& c) {
  return TestRecord(call::size)
      .u8(call::nodeNumber, c.node)
      .text(call::userName, c.name)
      .text(call::location, c.location)
      .s32(call::callNumber, c.number)
      .s32(call::callSpeed, c.speed)
      .s32(call::logonTime, c.logon)
      .s32(call::logoffTime, c.logoff)
      .u8(call::newUser, c.newUser)
      .u8(call::hidden, c.hidden)
      .bytes();
}
inline std::string bytesOf(Layout, const Call& c) { return bytesOf(c); }

struct Node {
  std::uint16_t user = 0;
  std::string name{};
  std::string location{};
  char sex = 'X';
  std::uint8_t age = 0;
  std::int32_t logon = 0;
  std::string description{};
  std::uint8_t flags = 0;
};

inline std::string bytesOf(Layout layout, const Node& n) {
  const NodeAt& at = layout == Layout::y2k ? kY2kNode : kV119Node;
  return TestRecord(at.size)
      .u16(at.nodeUser, n.user)
      .text(at.userName, n.name)
      .text(at.location, n.location)
      .u8(at.sex, static_cast<std::uint8_t>(n.sex))
      .u8(at.age, n.age)
      .s32(at.logonTime, n.logon)
      .text(at.description, n.description)
      .u8(at.nodeFlags, n.flags)
      .bytes();
}

// A day of history: Y2K keeps `date`, 1.19 keeps `stamp`.
struct Day {
  std::string date{};
  std::int32_t stamp = 0;
  std::int32_t counts[10] = {};
};

inline std::string bytesOf(Layout layout, const Day& d) {
  const bool y2k = layout == Layout::y2k;
  TestRecord r(y2k ? kY2kDaySize : kV119DaySize);
  if (y2k) {
    r.text(kY2kDayDate, d.date);
  } else {
    r.s32(kV119DayDate, d.stamp);
  }
  const std::size_t callers = y2k ? kY2kDayCallers : kV119DayCallers;
  for (std::size_t i = 0; i < 10; ++i) r.s32(callers + 4 * i, d.counts[i]);
  return r.bytes();
}

// A whole data file of `records` in `layout`.
template <typename T>
std::string fileOf(const std::vector<T>& records, Layout layout = Layout::y2k) {
  std::string file;
  for (const T& record : records) file += bytesOf(layout, record);
  return file;
}

// The values of the small BBS of the end-to-end tests, to be written in
// either layout.
struct SmallBoard {
  // Y2K reads MULTNODE.DAT from the data directory too.
  System system{.nodeDataPath = "BBS\\DATA\\"};
  std::vector<User> users = {
      {.name = "SYSOP RECORD ZERO", .location = "never shown"},
      {.name = "JOHN SMITH",
       .realName = "john q. public",
       .location = "Toronto, ON",
       .birthDate = kJuly4th1970,
       .lastOnTime = kJustAfterMidnight,
       .flags = 0x01,
       .sex = 'M'},
      {.name = "DELETED GUY", .flags = 0x02},
      {.name = "mary o'neil-jones",
       .location = "|04Red Town",
       .birthDate = -1,
       .lastOnTime = kLeapDay2000,
       .flags = 0xFD,
       .sex = 'F'},
      {.name = "ALSO DELETED", .flags = 0x03},
      {.name = "ZED", .sex = 'm'},
  };
  std::vector<Bbs> boards = {
      {.name = "Rusty MODEM",
       .sysop = "al",
       .telnet = "telnet://rusty.example",
       .website = "https://rusty.example/?a=1&b=2",
       .phone = "555-0199",
       .software = "Renegade",
       .description = "Oldest board",
       .description2 = "Since 1994"},
      {.name = "Second BBS"},
  };
  std::vector<Call> calls = {
      {.node = 1, .name = "OLD ONE", .number = 998},
      {.node = 1, .name = "OLD TWO", .number = 999},
      {.node = 200,
       .name = "ACE RIMMER",
       .location = "Red Dwarf",
       .number = 1001,
       .speed = 33600,
       .logon = kBillennium,
       .logoff = kBillennium + 3600,
       .newUser = 1},
      {.node = 3, .name = "HIDDEN CALLER", .number = 1002, .hidden = 1},
      {.node = 2, .name = "bob", .number = -1, .logon = 0, .logoff = 43200 + 5 * 60},
  };
  std::vector<Node> nodes = {
      {.user = 5,
       .name = "JANE DOE",
       .location = "Here",
       .sex = 'F',
       .age = 30,
       .logon = kBillennium,
       .description = "Reading mail"},
      // An empty node still holds its last user's values.
      {.user = 0, .name = "OLD USER", .location = "Old", .sex = 'M', .age = 40, .logon = 12345, .description = "stale"},
      {.user = 7, .name = "GHOST", .location = "Nowhere", .sex = 'M', .age = 50, .flags = 0x20},
      {.user = 9, .name = "X MAN", .location = "There", .sex = 'X', .age = 0, .logon = 0, .flags = 0xDF},
      {.user = 0x0100, .name = "SAM", .sex = 'M', .age = 255, .logon = -5, .description = "Chat"},
  };
  std::vector<Day> days = {
      {.date = "06-12-2026", .stamp = kJune12th2026, .counts = {9, 9, 9, 9, 9, 9, 9, 9, 9, 9}},
      {.date = "06-13-2026", .stamp = kJune13th2026, .counts = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
      {.date = "06-14-2026", .stamp = kJune14th2026, .counts = {2147483647, 12, 13, 14, 15, 16, 17, 18, 19, -20}},
  };
};

}  // namespace webtally::renegade_files
