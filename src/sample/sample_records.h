#pragma once

// The values of one record of each of the BBS's files as the sample makes
// them, and how they go into a record through its layout (bbs_layouts.h).
// Times are Unix times of the BBS's local wall clock, as Renegade stores
// them.

#include <cstdint>
#include <string>
#include <vector>

#include "bbsdata/bbs_layouts.h"

namespace webtally {

// The fields of RENEGADE.DAT that webtally reads.
struct SystemValues {
  std::string dataPath;
  std::string bbsName;
  std::string bbsPhone;
  std::string sysopName;
  std::int32_t totalCalls = 0;
  std::int16_t totalUsers = 0;
  std::string nodeDataPath;
  std::uint16_t daysOnline = 0;
  std::int32_t totalTime = 0;
  std::int32_t totalPosts = 0;
  std::int32_t totalDownloads = 0;
  std::int32_t totalUploads = 0;
};

struct UserValues {
  std::string userName;
  std::string realName;
  std::string location;
  std::int32_t birthDate = 0;
  std::int32_t lastOnTime = 0;
  bool deleted = false;
  char sex = 'M';
};

struct BbsValues {
  std::string bbsName;
  std::string sysopName;
  std::string telnetUrl;
  std::string websiteUrl;
  std::string bbsPhone;
  std::string bbsSoftware;
  std::string description;
  std::string description2;
};

struct CallValues {
  std::uint8_t nodeNumber = 1;
  std::string userName;
  std::int32_t userNumber = 0;  // the caller's record in USERS.DAT
  std::string location;
  std::int32_t callNumber = 0;
  std::int32_t callSpeed = 0;  // 0: local logon
  std::int32_t logonTime = 0;
  std::int32_t logoffTime = 0;
  bool newUser = false;
  bool hidden = false;
};

struct NodeValues {
  std::uint16_t nodeUser = 0;  // 0: nobody on the node, 65535: a new user
  std::string userName;
  std::string location;
  char sex = 'X';  // 'X': not known
  std::uint8_t age = 0;
  std::int32_t logonTime = 0;
  std::string description;
  bool invisible = false;
};

struct DayValues {
  std::string historyDate;         // MM-DD-YYYY
  std::int32_t historyMoment = 0;  // the same day as a stored time: its midnight and a second
  std::int32_t callers = 0;
  std::int32_t newUsers = 0;
  std::int32_t messagePosts = 0;
  std::int32_t emailSent = 0;
  std::int32_t feedbackSent = 0;
  std::int32_t errors = 0;
  std::int32_t uploads = 0;
  std::int32_t downloads = 0;
  std::int32_t uploadKbytes = 0;
  std::int32_t downloadKbytes = 0;
};

// Writes every field of the values into a record through `record`'s
// layout. The bytes no field covers are left as they are: a record that
// starts zeroed keeps zeros there, as Renegade's files have them. A day
// goes in as its text where the layout's field is a text, as its stored
// moment where the field is a number.
void putSystem(RecordWriter<SystemField>& record, const SystemValues& values);
void putUser(RecordWriter<UserField>& record, const UserValues& values);
void putBbs(RecordWriter<BbsListField>& record, const BbsValues& values);
void putCall(RecordWriter<LastCallerField>& record, const CallValues& values);
void putNode(RecordWriter<NodeField>& record, const NodeValues& values);
void putDay(RecordWriter<HistoryField>& record, const DayValues& values);

// One record on its own, zeroed and then filled in the given layout (by
// default Renegade Y2K's, y2kLayouts()), for tests and benchmarks.
using BuiltRecord = std::vector<std::uint8_t>;
BuiltRecord buildSystem(const SystemValues& values, const SystemLayout& layout = y2kLayouts().system);
BuiltRecord buildUser(const UserValues& values, const UserLayout& layout = y2kLayouts().users);
BuiltRecord buildBbs(const BbsValues& values, const BbsListLayout& layout = y2kLayouts().bbsList);
BuiltRecord buildCall(const CallValues& values, const LastCallerLayout& layout = y2kLayouts().lastCallers);
BuiltRecord buildNode(const NodeValues& values, const NodeLayout& layout = y2kLayouts().nodes);
BuiltRecord buildDay(const DayValues& values, const HistoryLayout& layout = y2kLayouts().history);

}  // namespace webtally
