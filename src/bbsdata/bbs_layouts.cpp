/*
 * Describes where each field lies in the data files of two families of Renegade boards, and picks
 * the family that fits a given board. The record tables are built at compile time, gathered into
 * one set per family and listed with the system file sizes that identify it. The choice goes by
 * the size of the system file, falls back to the first listed family when the size is unknown, and
 * gives way to a name the caller forces. Everything handed out refers to constant tables that live
 * as long as the program, so callers may keep the pointers and references but own none of them. A
 * new family needs its own set, its sizes and an entry in the version list; a compile-time check
 * there compares names and sizes.
 */
#include "bbsdata/bbs_layouts.h"

namespace webtally {
namespace {

using K = ValueKind;

// Renegade Y2K's records, field by field.

constexpr SystemLayout kSystem = makeLayout<SystemField>(  //
    kSystemFileName, 9473,
    {
        {SystemField::dataPath, {"dataPath", K::text, 0, 40}},
        {SystemField::nodeDataPath, {"nodeDataPath", K::text, 5910, 40}},
        {SystemField::bbsName, {"bbsName", K::text, 369, 40}},
        {SystemField::bbsPhone, {"bbsPhone", K::text, 410, 12}},
        {SystemField::sysopName, {"sysopName", K::text, 423, 30}},
        {SystemField::totalCalls, {"totalCalls", K::s32, 5904}},
        {SystemField::totalUsers, {"totalUsers", K::s16, 5908}},
        {SystemField::daysOnline, {"daysOnline", K::u16, 6365}},
        {SystemField::totalTime, {"totalTime", K::s32, 6371}},
        {SystemField::totalPosts, {"totalPosts", K::s32, 6375}},
        {SystemField::totalDownloads, {"totalDownloads", K::s32, 6379}},
        {SystemField::totalUploads, {"totalUploads", K::s32, 6383}},
    });

// An entry gives the kind, the offset in the record and, for a text, its greatest length. A text
// takes one byte more than that length: userName at 0 with 36 characters is followed by realName
// at 37. A flag is a single bit, so `deleted` is bit 0x02 of byte 362, and the byte's other bits
// must not affect it. The listed fields do not cover the record, so its size of 512 has to be
// stated and cannot be worked out from the last entry.
constexpr UserLayout kUsers = makeLayout<UserField>(  //
    "USERS.DAT", 512,
    {
        {UserField::userName, {"userName", K::text, 0, 36}},
        {UserField::realName, {"realName", K::text, 37, 36}},
        {UserField::location, {"location", K::text, 105, 30}},
        {UserField::birthDate, {"birthDate", K::s32, 293}},
        {UserField::lastOnTime, {"lastOnTime", K::s32, 301}},
        {UserField::deleted, {"deleted", K::flag, 362, 0, 0x02}},
        {UserField::sex, {"sex", K::u8, 394}},
    });

// The eight texts lie end to end from byte 8, each taking its length and one byte: 8 + 31 = 39, 39
// + 31 = 70, 70 + 61 = 131. Changing one length without the offsets after it breaks that chain.
constexpr BbsListLayout kBbsList = makeLayout<BbsListField>(  //
    "BBSLIST.DAT", 603,
    {
        {BbsListField::bbsName, {"bbsName", K::text, 8, 30}},
        {BbsListField::sysopName, {"sysopName", K::text, 39, 30}},
        {BbsListField::telnetUrl, {"telnetUrl", K::text, 70, 60}},
        {BbsListField::websiteUrl, {"websiteUrl", K::text, 131, 60}},
        {BbsListField::bbsPhone, {"bbsPhone", K::text, 192, 20}},
        {BbsListField::bbsSoftware, {"bbsSoftware", K::text, 213, 17}},
        {BbsListField::description, {"description", K::text, 231, 60}},
        {BbsListField::description2, {"description2", K::text, 292, 60}},
        {BbsListField::next, {"next", K::absent, 0}},
    });

// Fields this record lacks are entered as absent, with an offset of 0 that means nothing: byte 0
// belongs to bbsPhone. Code must therefore look at the kind before it uses an offset. Unlike the
// BBSLIST.DAT records, this one has a `next` number, at byte 174.
constexpr BbsListLayout kBbsListLinked = makeLayout<BbsListField>(  //
    "BBSLIST.BBS", 256,
    {
        {BbsListField::bbsPhone, {"bbsPhone", K::text, 0, 20}},
        {BbsListField::bbsName, {"bbsName", K::text, 21, 30}},
        {BbsListField::sysopName, {"sysopName", K::text, 52, 30}},
        {BbsListField::description, {"description", K::text, 83, 60}},
        {BbsListField::bbsSoftware, {"bbsSoftware", K::text, 144, 8}},
        {BbsListField::telnetUrl, {"telnetUrl", K::absent, 0}},
        {BbsListField::websiteUrl, {"websiteUrl", K::absent, 0}},
        {BbsListField::description2, {"description2", K::absent, 0}},
        {BbsListField::next, {"next", K::s32, 174}},
    });

// Both families use this one table, so a change made for one of them changes how the other is read
// as well. `newUser` and `hidden` are whole bytes here, not single bits as the flags in the user
// and node records are.
constexpr LastCallerLayout kLastCallers = makeLayout<LastCallerField>(  //
    "LASTON.DAT", 128,
    {
        {LastCallerField::nodeNumber, {"nodeNumber", K::u8, 0}},
        {LastCallerField::userName, {"userName", K::text, 1, 36}},
        {LastCallerField::location, {"location", K::text, 38, 30}},
        {LastCallerField::callNumber, {"callNumber", K::s32, 69}},
        {LastCallerField::userNumber, {"userNumber", K::s32, 73}},
        {LastCallerField::callSpeed, {"callSpeed", K::s32, 77}},
        {LastCallerField::logonTime, {"logonTime", K::s32, 81}},
        {LastCallerField::logoffTime, {"logoffTime", K::s32, 85}},
        {LastCallerField::newUser, {"newUser", K::u8, 89}},
        {LastCallerField::hidden, {"hidden", K::u8, 90}},
    });

// `invisible` is bit 0x20 of the byte right after the description: 77 + 20 + 1 = 98.
constexpr NodeLayout kNodes = makeLayout<NodeField>(  //
    "MULTNODE.DAT", 198,
    {
        {NodeField::nodeUser, {"nodeUser", K::u16, 0}},
        {NodeField::userName, {"userName", K::text, 2, 36}},
        {NodeField::location, {"location", K::text, 39, 30}},
        {NodeField::sex, {"sex", K::u8, 70}},
        {NodeField::age, {"age", K::u8, 71}},
        {NodeField::logonTime, {"logonTime", K::s32, 72}},
        {NodeField::description, {"description", K::text, 77, 20}},
        {NodeField::invisible, {"invisible", K::flag, 98, 0, 0x20}},
    });

// The ten counters are four bytes each and run without a gap from byte 25 to the record's end: the
// last starts at 61, and 61 + 4 = 65, the record size.
constexpr HistoryLayout kHistory = makeLayout<HistoryField>(  //
    "HISTORY.DAT", 65,
    {
        {HistoryField::historyDate, {"historyDate", K::text, 0, 10}},
        {HistoryField::callers, {"callers", K::s32, 25}},
        {HistoryField::newUsers, {"newUsers", K::s32, 29}},
        {HistoryField::messagePosts, {"messagePosts", K::s32, 33}},
        {HistoryField::emailSent, {"emailSent", K::s32, 37}},
        {HistoryField::feedbackSent, {"feedbackSent", K::s32, 41}},
        {HistoryField::errors, {"errors", K::s32, 45}},
        {HistoryField::uploads, {"uploads", K::s32, 49}},
        {HistoryField::downloads, {"downloads", K::s32, 53}},
        {HistoryField::uploadKbytes, {"uploadKbytes", K::s32, 57}},
        {HistoryField::downloadKbytes, {"downloadKbytes", K::s32, 61}},
    });

// No file of this kind.
constexpr BbsListLayout kNoList{"", 0, {}};

// `noDates` has three places and this family needs a single value, so 0 fills them all. An empty
// layout stands where the family has no such file; its name is empty and its size 0, so it must
// not be used to divide a file into records.
constexpr BbsLayouts kY2k{
    .name = "y2k",
    .system = kSystem,
    .users = kUsers,
    .bbsList = kBbsList,
    .bbsListWide = kNoList,
    .bbsListLinked = kBbsListLinked,
    .lastCallers = kLastCallers,
    .nodes = kNodes,
    .history = kHistory,
    .noDates = {0, 0, 0},
    .zeroLogoffIsOnline = false,
    .lastCallersEmptiedDaily = false,
    .userTemplateAtZero = false,
};

// Renegade 1.19 to 1.40, field by field. MULTNODE.DAT is kept in the data
// directory: its directory is the data directory's field.

constexpr SystemLayout kV119System = makeLayout<SystemField>(  //
    kSystemFileName, 11392,
    {
        {SystemField::dataPath, {"dataPath", K::text, 275, 40}},
        {SystemField::nodeDataPath, {"nodeDataPath", K::text, 275, 40}},
        {SystemField::bbsName, {"bbsName", K::text, 808, 40}},
        {SystemField::bbsPhone, {"bbsPhone", K::text, 901, 12}},
        {SystemField::sysopName, {"sysopName", K::text, 849, 30}},
        {SystemField::totalCalls, {"totalCalls", K::s32, 1704}},
        {SystemField::totalUsers, {"totalUsers", K::s16, 1660}},
        {SystemField::daysOnline, {"daysOnline", K::u16, 1678}},
        {SystemField::totalTime, {"totalTime", K::s32, 1716}},
        {SystemField::totalPosts, {"totalPosts", K::s32, 1720}},
        {SystemField::totalDownloads, {"totalDownloads", K::s32, 1724}},
        {SystemField::totalUploads, {"totalUploads", K::s32, 1728}},
    });

// The file name and the three text offsets are the same as in the other family, but the numbers
// moved: birthDate from 293 to 418, sex from 394 to 400. With the wrong table the names of the
// first record would still look right while its dates did not. The entries are not in offset
// order; `deleted` at 560 comes before `sex` at 400.
constexpr UserLayout kV119Users = makeLayout<UserField>(  //
    "USERS.DAT", 562,
    {
        {UserField::userName, {"userName", K::text, 0, 36}},
        {UserField::realName, {"realName", K::text, 37, 36}},
        {UserField::location, {"location", K::text, 105, 30}},
        {UserField::birthDate, {"birthDate", K::s32, 418}},
        {UserField::lastOnTime, {"lastOnTime", K::s32, 426}},
        {UserField::deleted, {"deleted", K::flag, 560, 0, 0x02}},
        {UserField::sex, {"sex", K::u8, 400}},
    });

// The offsets equal those of the 603-byte record, but the record is 595 bytes and bbsSoftware
// holds 8 characters, not 17. The description still starts at 231, so the bytes between the two
// belong to no field listed here.
constexpr BbsListLayout kV119BbsList = makeLayout<BbsListField>(  //
    "BBSLIST.DAT", 595,
    {
        {BbsListField::bbsName, {"bbsName", K::text, 8, 30}},
        {BbsListField::sysopName, {"sysopName", K::text, 39, 30}},
        {BbsListField::telnetUrl, {"telnetUrl", K::text, 70, 60}},
        {BbsListField::websiteUrl, {"websiteUrl", K::text, 131, 60}},
        {BbsListField::bbsPhone, {"bbsPhone", K::text, 192, 20}},
        {BbsListField::bbsSoftware, {"bbsSoftware", K::text, 213, 8}},
        {BbsListField::description, {"description", K::text, 231, 60}},
        {BbsListField::description2, {"description2", K::text, 292, 60}},
        {BbsListField::next, {"next", K::absent, 0}},
    });

// This record has the same file name as the 595-byte one, so the name cannot tell them apart; the
// record sizes can. The shift is not uniform: fields up to bbsPhone lie 6 bytes later, bbsSoftware
// 37 and the descriptions 107.
constexpr BbsListLayout kV119BbsListWide = makeLayout<BbsListField>(  //
    "BBSLIST.DAT", 706,
    {
        {BbsListField::bbsName, {"bbsName", K::text, 14, 30}},
        {BbsListField::sysopName, {"sysopName", K::text, 45, 30}},
        {BbsListField::telnetUrl, {"telnetUrl", K::text, 76, 60}},
        {BbsListField::websiteUrl, {"websiteUrl", K::text, 137, 60}},
        {BbsListField::bbsPhone, {"bbsPhone", K::text, 198, 20}},
        {BbsListField::bbsSoftware, {"bbsSoftware", K::text, 250, 12}},
        {BbsListField::description, {"description", K::text, 338, 60}},
        {BbsListField::description2, {"description2", K::text, 399, 60}},
        {BbsListField::next, {"next", K::absent, 0}},
    });

// The description is 30 characters longer than in the 198-byte record, which moves `invisible`
// from 98 to 128 and makes the record 228 bytes. The fields before it keep their places.
constexpr NodeLayout kV119Nodes = makeLayout<NodeField>(  //
    "MULTNODE.DAT", 228,
    {
        {NodeField::nodeUser, {"nodeUser", K::u16, 0}},
        {NodeField::userName, {"userName", K::text, 2, 36}},
        {NodeField::location, {"location", K::text, 39, 30}},
        {NodeField::sex, {"sex", K::u8, 70}},
        {NodeField::age, {"age", K::u8, 71}},
        {NodeField::logonTime, {"logonTime", K::s32, 72}},
        {NodeField::description, {"description", K::text, 77, 50}},
        {NodeField::invisible, {"invisible", K::flag, 128, 0, 0x20}},
    });

// The day is a stored moment (local midnight and a second), not a text.
constexpr HistoryLayout kV119History = makeLayout<HistoryField>(  //
    "HISTORY.DAT", 132,
    {
        {HistoryField::historyDate, {"historyDate", K::s32, 0}},
        {HistoryField::callers, {"callers", K::s32, 8}},
        {HistoryField::newUsers, {"newUsers", K::s32, 12}},
        {HistoryField::messagePosts, {"messagePosts", K::s32, 16}},
        {HistoryField::emailSent, {"emailSent", K::s32, 20}},
        {HistoryField::feedbackSent, {"feedbackSent", K::s32, 24}},
        {HistoryField::errors, {"errors", K::s32, 28}},
        {HistoryField::uploads, {"uploads", K::s32, 32}},
        {HistoryField::downloads, {"downloads", K::s32, 36}},
        {HistoryField::uploadKbytes, {"uploadKbytes", K::s32, 40}},
        {HistoryField::downloadKbytes, {"downloadKbytes", K::s32, 44}},
    });

// The values these versions store for a birth date nobody gave: the two
// the BBS writes, and 1, which the sysop's own record of a new board holds.
constexpr BbsLayouts kV119{
    .name = "1.19",
    .system = kV119System,
    .users = kV119Users,
    .bbsList = kV119BbsList,
    .bbsListWide = kV119BbsListWide,
    .bbsListLinked = kNoList,
    .lastCallers = kLastCallers,
    .nodes = kV119Nodes,
    .history = kV119History,
    .noDates = {-2145916799, -2146003199, 1},
    .zeroLogoffIsOnline = true,
    .lastCallersEmptiedDaily = true,
    .userTemplateAtZero = true,
};

constexpr std::array<std::uint64_t, 1> kY2kSystemSizes = {kSystem.size};
// The first size is that of the system record itself; the others are up to 81 bytes longer. One
// table serves all four, since its fields end long before byte 11392.
constexpr std::array<std::uint64_t, 4> kV119SystemSizes = {11392, 11422, 11471, 11473};

// The order matters: the first entry is the fallback for a system file of unknown size. The
// entries point to the tables above instead of copying them.
constexpr std::array<BoardVersion, 2> kVersions = {{
    {.name = "y2k", .description = "Renegade Y2K", .layouts = &kY2k, .systemFileSizes = kY2kSystemSizes},
    {.name = "1.19", .description = "Renegade 1.19 to 1.40", .layouts = &kV119, .systemFileSizes = kV119SystemSizes},
}};
static_assert(
    [] {
      for (const BoardVersion& version : kVersions) {
        // The name is written both here and in the layouts, and this keeps the two equal. A
        // version without sizes could never be recognised from its file.
        if (version.name != version.layouts->name || version.systemFileSizes.empty()) return false;
        for (std::uint64_t size : version.systemFileSizes) {
          // A file shorter than the record could not hold every field. An equal size passes, as
          // 11392 does for 1.19.
          if (size < version.layouts->system.size) return false;
        }
      }
      return true;
    }(),
    "every version is named as its layouts are, and each RENEGADE.DAT size holds its system record");

}  // namespace

const BbsLayouts& y2kLayouts() { return kY2k; }

const BbsLayouts& v119Layouts() { return kV119; }

std::span<const BoardVersion> boardVersions() { return kVersions; }

// The match is exact, letter case included, and only the listed names count: "1.19" is found, but
// "1.40" gives null although the same layouts cover it. The result points into the constant list.
const BoardVersion* boardVersionNamed(std::string_view name) {
  for (const BoardVersion& version : kVersions) {
    if (version.name == name) return &version;
  }
  return nullptr;
}

std::string boardVersionNames() {
  std::string names;
  for (std::size_t i = 0; i < kVersions.size(); ++i) {
    // The first name gets no separator, the last gets " or " and those between get a comma, so two
    // entries read "y2k or 1.19". Testing for the first name before the last keeps a list of one
    // free of " or ".
    names += (i == 0 ? "" : i + 1 == kVersions.size() ? " or " : ", ") + std::string(kVersions[i].name);
  }
  return names;
}

// The size is judged even when a name is forced, because the reason then tells both. "1.19" forced
// on a file of 9473 bytes selects the 1.19 layouts, and the reason ends with "9473 bytes: Renegade
// Y2K)".
LayoutChoice chooseLayouts(std::string_view forcedName, std::uint64_t systemFileSize) {
  // The layouts start as the first version's, so the pointer is set on every path, including an
  // unknown size together with an unknown name.
  LayoutChoice choice{.layouts = kVersions.front().layouts,
                      .reason = std::string(kSystemFileName) + " is " + std::to_string(systemFileSize) + " bytes: "};
  const BoardVersion* bySize = nullptr;
  for (const BoardVersion& version : kVersions) {
    for (std::uint64_t size : version.systemFileSizes) {
      // The search goes on after a match, so a size listed under two versions would go to the
      // later one. The sizes listed now are all different.
      if (size == systemFileSize) bySize = &version;
    }
  }
  if (bySize != nullptr) {
    choice.layouts = bySize->layouts;
    choice.reason += bySize->description;
  } else {
    // A size of 10000, for example, gives "10000 bytes: unknown size, read as Renegade Y2K's",
    // which lets the user see that the layout is a fallback.
    choice.reason += "unknown size, read as " + std::string(kVersions.front().description) + "'s";
  }
  // An empty name means that nothing was forced, so it is not reported as unknown.
  if (forcedName.empty()) return choice;
  if (const BoardVersion* named = boardVersionNamed(forcedName)) {
    choice.layouts = named->layouts;
    // The right side is put together before the assignment, so the reason found by size ends up
    // inside the brackets of the new one.
    choice.reason = std::string(named->name) + ", as WEBTALLY_LAYOUT asks (" + choice.reason + ")";
  } else {
    // The layouts and the reason found by size stay in place; the caller learns from this mark
    // that the name was not recognised.
    choice.unknownName = true;
  }
  return choice;
}

}  // namespace webtally
