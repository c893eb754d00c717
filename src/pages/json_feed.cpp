#include "pages/json_feed.h"

#include <memory>
#include <string>

#include "base/json_writer.h"
#include "base/text_utils.h"
#include "base/version.h"
#include "console/colour_writer.h"
#include "datetime/date_text.h"
#include "pages/page_kind.h"
#include "pages/stat_generators.h"
#include "pages/tag_replace.h"

namespace webtally {
namespace {

// Large enough that writing costs few system calls, small enough to keep
// the program's memory flat whatever the number of users.
constexpr std::size_t kFlushBytes = 1 << 20;

// The members of the top object on lines of their own, and each entry of
// its lists on one line.
constexpr int kIndentedLevels = 2;

// One feed file being written: the JSON text goes to the file in blocks.
class FeedFile {
 public:
  FeedFile(const PageInput& input, std::string_view name)
      : file_(input.fs.createReplacing(input.settings.outputPath() + std::string(name), LinkHandling::replaceLink)),
        json_(buffer_, kIndentedLevels) {
    buffer_.reserve(kFlushBytes * 2);
  }
  JsonWriter& json() { return json_; }
  void maybeFlush() {
    if (buffer_.size() >= kFlushBytes) flush();
  }
  void commit() {
    json_.finish();
    flush();
    file_->commit();
  }

 private:
  void flush() {
    if (!buffer_.empty()) file_->write(buffer_);
    buffer_.clear();
  }

  std::unique_ptr<OutputFile> file_;
  std::string buffer_;
  JsonWriter json_;
};

// A text field, at most as long as the field's room: a length byte beyond
// it (a damaged record) would otherwise carry the fields after it, a
// user's real name or birth date among them, into the feed.
template <typename Id>
std::string_view fieldText(const RecordView<Id>& view, const RecordLayout<Id>& layout, Id id) {
  return view.text(id).substr(0, layout[id].capacity);
}

// A text of the BBS's files as the pages show it, without its colours.
void text(JsonWriter& json, std::string_view key, std::string_view stored) {
  json.key(key);
  json.cp437String(withoutPipeColours(stored));
}

// A name in proper case, as the pages show it.
void name(JsonWriter& json, std::string_view key, std::string_view stored) {
  json.key(key);
  json.cp437String(properCase(withoutPipeColours(stored)));
}

void number(JsonWriter& json, std::string_view key, std::int64_t value) {
  json.key(key);
  json.number(value);
}

// A stored moment in local time; 0 (no moment) is null.
void moment(JsonWriter& json, std::string_view key, std::int32_t t, int offsetHours) {
  json.key(key);
  if (t == 0) {
    json.null();
    return;
  }
  std::string iso;
  appendIsoMoment(iso, t, offsetHours);
  json.string(iso);
}

// A history day: a stored moment of the day, or a text "MM-DD-YYYY"
// ("/" for "-" too) given as "YYYY-MM-DD"; any other text as it stands.
void day(JsonWriter& json, std::string_view key, const HistoryView& record, const BbsLayouts& layouts) {
  json.key(key);
  if (layouts.history[HistoryField::historyDate].kind != ValueKind::text) {
    const std::int32_t t = record.number(HistoryField::historyDate);
    if (t == 0) {
      json.null();
      return;
    }
    std::string iso;
    appendIsoDay(iso, t);
    json.string(iso);
    return;
  }
  const std::string_view stored = fieldText(record, layouts.history, HistoryField::historyDate);
  const auto digits = [&](std::size_t from, std::size_t count) {
    for (std::size_t i = from; i < from + count; ++i) {
      if (stored[i] < '0' || stored[i] > '9') return false;
    }
    return true;
  };
  const auto separator = [&](std::size_t at) { return stored[at] == '-' || stored[at] == '/'; };
  if (stored.size() == 10 && digits(0, 2) && separator(2) && digits(3, 2) && separator(5) && digits(6, 4)) {
    json.string(std::string(stored.substr(6, 4)) + "-" + std::string(stored.substr(0, 2)) + "-" +
                std::string(stored.substr(3, 2)));
    return;
  }
  json.cp437String(withoutPipeColours(stored));
}

void writeBbs(const PageInput& input, JsonWriter& json) {
  using F = SystemField;
  const SystemRecord& system = input.system;
  json.key("bbs");
  json.beginObject();
  text(json, "name", fieldText(system.view(), input.layouts.system, F::bbsName));
  text(json, "sysop", fieldText(system.view(), input.layouts.system, F::sysopName));
  text(json, "phone", fieldText(system.view(), input.layouts.system, F::bbsPhone));
  json.key("totals");
  json.beginObject();
  number(json, "calls", system.number(F::totalCalls));
  number(json, "users", system.number(F::totalUsers));
  number(json, "minutes", system.number(F::totalTime));
  number(json, "posts", system.number(F::totalPosts));
  number(json, "downloads", system.number(F::totalDownloads));
  number(json, "uploads", system.number(F::totalUploads));
  number(json, "daysOnline", system.number(F::daysOnline));
  json.endObject();
  json.endObject();
}

// A list of the records a page of `kind` lists, one object each.
template <typename Entry>
void writeList(const PageInput& input, FeedFile& feed, std::string_view key, const PageKind& kind, Entry entry) {
  JsonWriter& json = feed.json();
  json.key(key);
  json.beginArray();
  forEachPageRecord(input, kind, [&](std::int64_t index, RecordBytes record, const BbsLayouts& layouts) {
    json.beginObject();
    entry(json, index, record, layouts);
    json.endObject();
    feed.maybeFlush();
  });
  json.endArray();
}

// A node as the node page shows it; who is on it and since when, but not
// the caller's age or sex.
void nodeEntry(const PageInput& input, JsonWriter& json, std::int64_t index, RecordBytes record,
               const BbsLayouts& layouts) {
  using F = NodeField;
  const NodeView node(record, layouts.nodes);
  const bool inUse = node.number(F::nodeUser) != 0;
  number(json, "node", index + 1);
  json.key("inUse");
  json.boolean(inUse);
  if (!inUse) return;
  name(json, "user", fieldText(node, layouts.nodes, F::userName));
  text(json, "location", fieldText(node, layouts.nodes, F::location));
  text(json, "description", fieldText(node, layouts.nodes, F::description));
  const std::int32_t logon = node.number(F::logonTime);
  moment(json, "since", logon > 0 ? logon : 0, input.zoneOffsetHours);
}

void lastCallerEntry(const PageInput& input, JsonWriter& json, std::int64_t, RecordBytes record,
                     const BbsLayouts& layouts) {
  using F = LastCallerField;
  const LastCallerView call(record, layouts.lastCallers);
  number(json, "node", call.number(F::nodeNumber));
  name(json, "user", fieldText(call, layouts.lastCallers, F::userName));
  text(json, "location", fieldText(call, layouts.lastCallers, F::location));
  number(json, "call", call.number(F::callNumber));
  number(json, "speed", call.number(F::callSpeed));
  json.key("newUser");
  json.boolean(call.flag(F::newUser));
  moment(json, "logon", call.number(F::logonTime), input.zoneOffsetHours);
  // Some versions store 0 while the caller is still on.
  const bool online = layouts.zeroLogoffIsOnline && call.number(F::logoffTime) == 0;
  moment(json, "logoff", online ? 0 : call.number(F::logoffTime), input.zoneOffsetHours);
  json.key("online");
  json.boolean(online);
}

void historyEntry(JsonWriter& json, RecordBytes record, const BbsLayouts& layouts) {
  using F = HistoryField;
  const HistoryView history(record, layouts.history);
  day(json, "date", history, layouts);
  number(json, "callers", history.number(F::callers));
  number(json, "newUsers", history.number(F::newUsers));
  number(json, "posts", history.number(F::messagePosts));
  number(json, "email", history.number(F::emailSent));
  number(json, "feedback", history.number(F::feedbackSent));
  number(json, "errors", history.number(F::errors));
  number(json, "uploads", history.number(F::uploads));
  number(json, "downloads", history.number(F::downloads));
  number(json, "uploadKbytes", history.number(F::uploadKbytes));
  number(json, "downloadKbytes", history.number(F::downloadKbytes));
}

// An entry of the BBS list as the page shows it: a public listing of
// another board.
void bbsListEntry(JsonWriter& json, RecordBytes record, const BbsLayouts& layouts) {
  using F = BbsListField;
  const BbsListView bbs(record, layouts.bbsList);
  text(json, "name", fieldText(bbs, layouts.bbsList, F::bbsName));
  text(json, "sysop", fieldText(bbs, layouts.bbsList, F::sysopName));
  text(json, "telnet", fieldText(bbs, layouts.bbsList, F::telnetUrl));
  text(json, "website", fieldText(bbs, layouts.bbsList, F::websiteUrl));
  text(json, "phone", fieldText(bbs, layouts.bbsList, F::bbsPhone));
  text(json, "software", fieldText(bbs, layouts.bbsList, F::bbsSoftware));
  text(json, "description", fieldText(bbs, layouts.bbsList, F::description));
  text(json, "description2", fieldText(bbs, layouts.bbsList, F::description2));
}

void writeBoard(const PageInput& input) {
  writeColoured(input.console, "`%generating board.json... ", 0);
  FeedFile feed(input, kBoardJsonName);
  JsonWriter& json = feed.json();
  json.beginObject();
  number(json, "schema", 1);
  json.key("generator");
  json.string(std::string("webtally ") + kVersionText);
  json.key("layout");
  json.string(input.layouts.name);
  writeBbs(input, json);
  writeList(input, feed, "nodes", kNodesPage,
            [&](JsonWriter& j, std::int64_t i, RecordBytes r, const BbsLayouts& l) { nodeEntry(input, j, i, r, l); });
  writeList(
      input, feed, "lastCallers", kLastCallersPage,
      [&](JsonWriter& j, std::int64_t i, RecordBytes r, const BbsLayouts& l) { lastCallerEntry(input, j, i, r, l); });
  writeList(input, feed, "history", kHistoryPage,
            [](JsonWriter& j, std::int64_t, RecordBytes r, const BbsLayouts& l) { historyEntry(j, r, l); });
  writeList(input, feed, "bbsList", kBbsListPage,
            [](JsonWriter& j, std::int64_t, RecordBytes r, const BbsLayouts& l) { bbsListEntry(j, r, l); });
  json.endObject();
  feed.commit();
  writeColoured(input.console, "`0done.", 1);
}

// A user as the user list may show one: handle, location, last call.
void writeUsers(const PageInput& input) {
  writeColoured(input.console, "`%generating users.json... ", 0);
  FeedFile feed(input, kUsersJsonName);
  JsonWriter& json = feed.json();
  json.beginObject();
  number(json, "schema", 1);
  writeList(input, feed, "users", kUsersPage,
            [&](JsonWriter& j, std::int64_t index, RecordBytes r, const BbsLayouts& l) {
              using F = UserField;
              const UserView user(r, l.users);
              number(j, "number", index);
              name(j, "user", fieldText(user, l.users, F::userName));
              text(j, "location", fieldText(user, l.users, F::location));
              moment(j, "lastOn", user.number(F::lastOnTime), input.zoneOffsetHours);
            });
  json.endObject();
  feed.commit();
  writeColoured(input.console, "`0done.", 1);
}

}  // namespace

void writeJsonFeed(const PageInput& input) {
  writeBoard(input);
  writeUsers(input);
}

}  // namespace webtally
