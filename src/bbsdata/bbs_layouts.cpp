#include "bbsdata/bbs_layouts.h"

namespace webtally {
namespace {

using K = ValueKind;

// Renegade Y2K's records, field by field.

constexpr SystemLayout kSystem = makeLayout<SystemField>(  //
    "RENEGADE.DAT", 9473,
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
    });

constexpr LastCallerLayout kLastCallers = makeLayout<LastCallerField>(  //
    "LASTON.DAT", 128,
    {
        {LastCallerField::nodeNumber, {"nodeNumber", K::u8, 0}},
        {LastCallerField::userName, {"userName", K::text, 1, 36}},
        {LastCallerField::location, {"location", K::text, 38, 30}},
        {LastCallerField::callNumber, {"callNumber", K::s32, 69}},
        {LastCallerField::callSpeed, {"callSpeed", K::s32, 77}},
        {LastCallerField::logonTime, {"logonTime", K::s32, 81}},
        {LastCallerField::logoffTime, {"logoffTime", K::s32, 85}},
        {LastCallerField::newUser, {"newUser", K::u8, 89}},
        {LastCallerField::hidden, {"hidden", K::u8, 90}},
    });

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

constexpr BbsLayouts kY2k{"y2k", kSystem, kUsers, kBbsList, kLastCallers, kNodes, kHistory};

}  // namespace

const BbsLayouts& y2kLayouts() { return kY2k; }

}  // namespace webtally
