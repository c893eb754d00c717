#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "bbsdata/record_layout.h"

namespace webtally {

// The fields the program reads from each of the BBS's files. Each
// enumeration indexes the fields of its record kind's layout.

// The board's system file, as messages name it.
inline constexpr std::string_view kSystemFileName = "RENEGADE.DAT";

// RENEGADE.DAT, the system record.
enum class SystemField {
  dataPath,      // directory of USERS.DAT, BBSLIST.DAT, LASTON.DAT, HISTORY.DAT
  nodeDataPath,  // directory of MULTNODE.DAT
  bbsName,
  bbsPhone,
  sysopName,
  totalCalls,
  totalUsers,
  daysOnline,
  totalTime,
  totalPosts,
  totalDownloads,
  totalUploads,
  count
};

// USERS.DAT. Record 0 is the sysop's own and never listed.
enum class UserField { userName, realName, location, birthDate, lastOnTime, deleted, sex, count };

// BBSLIST.DAT: other boards; every record is listed.
enum class BbsListField {
  bbsName,
  sysopName,
  telnetUrl,
  websiteUrl,
  bbsPhone,
  bbsSoftware,
  description,
  description2,
  next,  // in a list of linked records: the index of the next, -1 at the end
  count
};

// LASTON.DAT: one record per call, the most recent last.
enum class LastCallerField {
  nodeNumber,
  userName,
  location,
  callNumber,
  userNumber,  // the caller's record in USERS.DAT
  callSpeed,
  logonTime,
  logoffTime,
  newUser,
  hidden,
  count
};

// MULTNODE.DAT: record n describes node n + 1.
enum class NodeField {
  nodeUser,  // 0 when nobody is on the node
  userName,
  location,
  sex,
  age,
  logonTime,
  description,
  invisible,  // keeps the node out of the listing
  count
};

// HISTORY.DAT: one record per day, the most recent last.
enum class HistoryField {
  historyDate,
  callers,
  newUsers,
  messagePosts,
  emailSent,
  feedbackSent,
  errors,
  uploads,
  downloads,
  uploadKbytes,
  downloadKbytes,
  count
};

using SystemLayout = RecordLayout<SystemField>;
using UserLayout = RecordLayout<UserField>;
using BbsListLayout = RecordLayout<BbsListField>;
using LastCallerLayout = RecordLayout<LastCallerField>;
using NodeLayout = RecordLayout<NodeField>;
using HistoryLayout = RecordLayout<HistoryField>;

using SystemView = RecordView<SystemField>;
using UserView = RecordView<UserField>;
using BbsListView = RecordView<BbsListField>;
using LastCallerView = RecordView<LastCallerField>;
using NodeView = RecordView<NodeField>;
using HistoryView = RecordView<HistoryField>;

// The layouts of all the BBS's files as one version of the BBS writes them.
// A layout of size 0 stands for a file this version does not have.
struct BbsLayouts {
  std::string_view name;
  SystemLayout system;
  UserLayout users;
  BbsListLayout bbsList;
  // BBSLIST.DAT with records of another size, which the file's size tells
  // apart from `bbsList`.
  BbsListLayout bbsListWide;
  // BBSLIST.BBS: the list as records linked by their `next` field, read
  // where there is no BBSLIST.DAT.
  BbsListLayout bbsListLinked;
  LastCallerLayout lastCallers;
  NodeLayout nodes;
  HistoryLayout history;
  // Birth dates that stand for "no date" (shown as none); 0 where unused.
  std::array<std::int32_t, 3> noDates;
  // Whether a logoff time of 0 means that the caller is still on.
  bool zeroLogoffIsOnline;
  // Whether the BBS empties LASTON.DAT at its daily maintenance, so that it
  // holds only today's calls (webtally then keeps the calls it has seen).
  bool lastCallersEmptiedDaily;
  // Whether USERS.DAT's record 0 is the template new users' records are
  // made from, the sysop then being user 1. Either way record 0 is no
  // user, and no list shows it.
  bool userTemplateAtZero;
};

// The files of Renegade Y2K (RENEGADE.DAT of 9473 bytes, USERS.DAT 512,
// LASTON.DAT 128, MULTNODE.DAT 198, HISTORY.DAT 65), with a BBSLIST.DAT of
// 603-byte records, or the list in BBSLIST.BBS (256-byte linked records).
const BbsLayouts& y2kLayouts();

// The files of Renegade 1.19 to 1.40 (RENEGADE.DAT of 11392 to 11473 bytes,
// USERS.DAT 562, BBSLIST.DAT 595 or 706, LASTON.DAT 128, MULTNODE.DAT 228
// under the data directory, HISTORY.DAT 132).
const BbsLayouts& v119Layouts();

// A generation of Renegade whose files webtally reads. The run, "check",
// webtally-setup and the sample writer all tell versions apart by this
// table: a new version is its layouts and one row.
struct BoardVersion {
  // As WEBTALLY_LAYOUT and webtally-setup's --layout name it ("1.19"); the
  // same as its layouts' name.
  std::string_view name;
  // What the sysop knows it as ("Renegade 1.19 to 1.40").
  std::string_view description;
  const BbsLayouts* layouts;
  // The sizes of RENEGADE.DAT the version writes, its newest release's last
  // (every field read sits at the same offset in all of them).
  std::span<const std::uint64_t> systemFileSizes;
};

// Every version, Renegade Y2K first: a RENEGADE.DAT of a size no version
// writes is read as Y2K's.
std::span<const BoardVersion> boardVersions();

// The version `name` names; nullptr for any other name.
const BoardVersion* boardVersionNamed(std::string_view name);

// What a version may be named, for a message: "y2k or 1.19".
std::string boardVersionNames();

// How the layouts of a board were chosen, for telling the sysop.
struct LayoutChoice {
  const BbsLayouts* layouts;
  // "RENEGADE.DAT is 11473 bytes: Renegade 1.19 to 1.40", or for a version
  // asked for by name "1.19, as WEBTALLY_LAYOUT asks (RENEGADE.DAT is ...)".
  std::string reason;
  // Set when `forcedName` names no version; `layouts` and `reason` are
  // then those RENEGADE.DAT's size gives.
  bool unknownName = false;
};

// The layouts of a board: those of the version `forcedName` names (the
// value of WEBTALLY_LAYOUT) unless it is empty, else those of the version
// that writes a RENEGADE.DAT of `systemFileSize` bytes (Y2K's for a size
// none writes).
LayoutChoice chooseLayouts(std::string_view forcedName, std::uint64_t systemFileSize);

}  // namespace webtally
