#pragma once

#include "bbsdata/record_layout.h"

namespace webtally {

// The fields the program reads from each of the BBS's files. Each
// enumeration indexes the fields of its record kind's layout.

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
  count
};

// LASTON.DAT: one record per call, the most recent last.
enum class LastCallerField {
  nodeNumber,
  userName,
  location,
  callNumber,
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
struct BbsLayouts {
  std::string_view name;
  SystemLayout system;
  UserLayout users;
  BbsListLayout bbsList;
  LastCallerLayout lastCallers;
  NodeLayout nodes;
  HistoryLayout history;
};

// The files of Renegade Y2K (RENEGADE.DAT of 9473 bytes, USERS.DAT 512,
// LASTON.DAT 128, MULTNODE.DAT 198, HISTORY.DAT 65), with a BBSLIST.DAT of
// 603-byte records.
const BbsLayouts& y2kLayouts();

}  // namespace webtally
