/*
 * Turns plain values into the bytes of one data file record. A build function picks the matching
 * put function and hands it to the shared template, which makes a zeroed buffer of the layout's
 * size and a writer over it. The put functions only name fields and leave their places to the
 * layout, so the same code serves each board version.
 */
#include "sample/sample_records.h"

namespace webtally {
namespace {

template <typename Id, typename Values>
BuiltRecord build(const RecordLayout<Id>& layout, const Values& values, void (*put)(RecordWriter<Id>&, const Values&)) {
  // Zeros first, so bytes that no put function writes have a fixed value and equal input gives
  // equal records. The buffer has its full size before the writer is set on it and must outlive
  // the writer.
  BuiltRecord bytes(layout.size, 0);
  RecordWriter<Id> record(bytes, layout);
  put(record, values);
  return bytes;
}

}  // namespace

void putSystem(RecordWriter<SystemField>& r, const SystemValues& v) {
  using F = SystemField;
  // In layouts where the node path is the data path's own bytes, nodeDataPath is written over
  // dataPath, so the caller must pass the same path in both.
  r.text(F::dataPath, v.dataPath)
      .text(F::bbsName, v.bbsName)
      .text(F::bbsPhone, v.bbsPhone)
      .text(F::sysopName, v.sysopName)
      .number(F::totalCalls, v.totalCalls)
      .number(F::totalUsers, v.totalUsers)
      .text(F::nodeDataPath, v.nodeDataPath)
      .number(F::daysOnline, v.daysOnline)
      .number(F::totalTime, v.totalTime)
      .number(F::totalPosts, v.totalPosts)
      .number(F::totalDownloads, v.totalDownloads)
      .number(F::totalUploads, v.totalUploads);
}

void putUser(RecordWriter<UserField>& r, const UserValues& v) {
  using F = UserField;
  // The sex is a character stored as its code, 77 for M; the cast to an unsigned byte keeps the
  // number from going negative where char is signed.
  r.text(F::userName, v.userName)
      .text(F::realName, v.realName)
      .text(F::location, v.location)
      .number(F::birthDate, v.birthDate)
      .number(F::lastOnTime, v.lastOnTime)
      .flag(F::deleted, v.deleted)
      .number(F::sex, static_cast<std::uint8_t>(v.sex));
}

// Writes no link to a next record: in a linked list that depends on the order of the boards, which
// a single record's values don't tell.
void putBbs(RecordWriter<BbsListField>& r, const BbsValues& v) {
  using F = BbsListField;
  r.text(F::bbsName, v.bbsName)
      .text(F::sysopName, v.sysopName)
      .text(F::telnetUrl, v.telnetUrl)
      .text(F::websiteUrl, v.websiteUrl)
      .text(F::bbsPhone, v.bbsPhone)
      .text(F::bbsSoftware, v.bbsSoftware)
      .text(F::description, v.description)
      .text(F::description2, v.description2);
}

// User number and logoff time go in as given, so values for a particular layout must come from the
// sampleCall that takes the layouts.
void putCall(RecordWriter<LastCallerField>& r, const CallValues& v) {
  using F = LastCallerField;
  r.number(F::nodeNumber, v.nodeNumber)
      .text(F::userName, v.userName)
      .number(F::userNumber, v.userNumber)
      .text(F::location, v.location)
      .number(F::callNumber, v.callNumber)
      .number(F::callSpeed, v.callSpeed)
      .number(F::logonTime, v.logonTime)
      .number(F::logoffTime, v.logoffTime)
      .flag(F::newUser, v.newUser)
      .flag(F::hidden, v.hidden);
}

// The node's user is written unchanged, including 0 for nobody and 65535 for a new user signing
// up.
void putNode(RecordWriter<NodeField>& r, const NodeValues& v) {
  using F = NodeField;
  r.number(F::nodeUser, v.nodeUser)
      .text(F::userName, v.userName)
      .text(F::location, v.location)
      .number(F::sex, static_cast<std::uint8_t>(v.sex))
      .number(F::age, v.age)
      .number(F::logonTime, v.logonTime)
      .text(F::description, v.description)
      .flag(F::invisible, v.invisible);
}

void putDay(RecordWriter<HistoryField>& r, const DayValues& v) {
  using F = HistoryField;
  // The layout decides which form of the day is used. DayValues carries both, so whoever fills it
  // needn't know the layout, but must set the two to the same day.
  if (r.kind(F::historyDate) == ValueKind::text) {
    r.text(F::historyDate, v.historyDate);
  } else {
    r.number(F::historyDate, v.historyMoment);
  }
  r.number(F::callers, v.callers)
      .number(F::newUsers, v.newUsers)
      .number(F::messagePosts, v.messagePosts)
      .number(F::emailSent, v.emailSent)
      .number(F::feedbackSent, v.feedbackSent)
      .number(F::errors, v.errors)
      .number(F::uploads, v.uploads)
      .number(F::downloads, v.downloads)
      .number(F::uploadKbytes, v.uploadKbytes)
      .number(F::downloadKbytes, v.downloadKbytes);
}

// Layout and put function must share one field type, or the template doesn't compile; a layout
// can't be paired with another record's fields by mistake.
BuiltRecord buildSystem(const SystemValues& v, const SystemLayout& layout) { return build(layout, v, &putSystem); }
BuiltRecord buildUser(const UserValues& v, const UserLayout& layout) { return build(layout, v, &putUser); }
BuiltRecord buildBbs(const BbsValues& v, const BbsListLayout& layout) { return build(layout, v, &putBbs); }
BuiltRecord buildCall(const CallValues& v, const LastCallerLayout& layout) { return build(layout, v, &putCall); }
BuiltRecord buildNode(const NodeValues& v, const NodeLayout& layout) { return build(layout, v, &putNode); }
BuiltRecord buildDay(const DayValues& v, const HistoryLayout& layout) { return build(layout, v, &putDay); }

}  // namespace webtally
