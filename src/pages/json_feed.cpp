#include "pages/json_feed.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/json_writer.h"
#include "base/text_utils.h"
#include "base/version.h"
#include "colour/colour_writer.h"
#include "colour/path_hint.h"
#include "datetime/date_text.h"
#include "pages/output_writer.h"
#include "pages/page_kind.h"
#include "pages/page_plan.h"
#include "pages/page_records.h"
#include "pages/row_workers.h"
#include "pages/tag_replace.h"
#include "pages/tag_values.h"
#include "pages/top_rankings.h"

namespace webtally {
namespace {

// The version of the feed's shape, which its schemas name.
constexpr std::int64_t kFeedSchema = 2;

// The members of the top object on lines of their own, and each entry of
// its lists on one line.
constexpr int kIndentedLevels = 2;

// One feed file being written: the JSON text goes to the file in blocks,
// and the values of the BBS's files are made what the pages show.
class FeedFile final : public FeedEntry {
 public:
  FeedFile(const PageInput& input, std::string_view name)
      : input_(input),
        writer_(std::in_place, input, input.settings.outputPath() + std::string(name)),
        json_(kIndentedLevels, OutputWriter::kFlushBytes + OutputWriter::kFlushBytes / 2) {}

  // Entries of a list made apart from the file, by one of the threads
  // rendering it: the text takes up the list inside the feed's `depth`
  // open containers, and is handed on by the caller.
  FeedFile(const PageInput& input, std::size_t depth) : input_(input), json_(kIndentedLevels) {
    json_.resumeInside(depth);
  }

  JsonWriter& json() { return json_; }

  void maybeFlush() {
    if (json_.text().size() >= OutputWriter::kFlushBytes) flush();
  }

  void commit() {
    json_.finish();
    flush();
    writer_->commit();
  }

  // A text of the BBS's files without its colours.
  void text(std::string_view key, std::string_view stored) override {
    json_.key(key);
    if (stored.find('|') == std::string_view::npos) {
      json_.cp437String(stored);
      return;
    }
    scratch_.clear();
    appendWithoutPipeColours(scratch_, stored);
    json_.cp437String(scratch_);
  }

  // A name in proper case, without its colours, as the pages show it (the
  // case is made first, as there: "acid |10rain" is "Acid rain").
  void name(std::string_view key, std::string_view stored) override {
    cased_.clear();
    appendProperCase(cased_, stored);
    text(key, cased_);
  }

  void number(std::string_view key, std::int64_t value) override {
    json_.key(key);
    json_.number(value);
  }

  void boolean(std::string_view key, bool value) override {
    json_.key(key);
    json_.boolean(value);
  }

  // A stored moment with the offset of the board's clock then; 0 (no
  // moment) is null.
  void moment(std::string_view key, std::int32_t t) override {
    json_.key(key);
    if (t == 0) {
      json_.null();
      return;
    }
    scratch_.clear();
    appendIsoMoment(scratch_, t, input_.zoneOffsetHours, input_.boardZone.zone.offsetAt(t));
    json_.string(scratch_);
  }

  void null(std::string_view key) override {
    json_.key(key);
    json_.null();
  }

  // A history day: a stored moment of the day, or a text "MM-DD-YYYY"
  // ("/" for "-" too) given as "YYYY-MM-DD"; any other text as it stands.
  void day(std::string_view key, RecordBytes bytes, const BbsLayouts& layouts) override {
    const HistoryView record(bytes, layouts.history);
    if (layouts.history[HistoryField::historyDate].kind != ValueKind::text) {
      const std::int32_t t = record.number(HistoryField::historyDate);
      json_.key(key);
      if (t == 0) {
        json_.null();
        return;
      }
      scratch_.clear();
      appendIsoDay(scratch_, t);
      json_.string(scratch_);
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
      json_.key(key);
      json_.string(std::string(stored.substr(6, 4)) + "-" + std::string(stored.substr(0, 2)) + "-" +
                   std::string(stored.substr(3, 2)));
      return;
    }
    text(key, stored);
  }

  // A list of the records a page of `kind` lists, one object each of the
  // kind's feed fields.
  void list(std::string_view key, const PageKind& kind) {
    const std::vector<const PublishedField*> fields = feedFields(kind);
    const auto entry = [&fields](FeedFile& feed, std::int64_t index, RecordBytes record, const BbsLayouts& layouts) {
      for (const PublishedField* field : fields) field->feed(feed, field->feedKey, index, record, layouts);
    };
    json_.key(key);
    json_.beginArray();
    forEachPageRecord(
        input_, kind,
        [&](std::int64_t index, RecordBytes record, const BbsLayouts& layouts) {
          json_.beginObject();
          entry(*this, index, record, layouts);
          json_.endObject();
          maybeFlush();
        },
        [&](const RecordStream& records, std::int64_t first, const BbsLayouts& layouts) {
          return listInParallel(kind, entry, records, first, layouts);
        });
    json_.endArray();
  }

 private:
  void flush() {
    if (writer_) writer_->write(json_.text());
    json_.clear();
  }

  // The entries of a large list, rendered on several threads as the pages'
  // rows are (see renderRecords), each block of entries written in order.
  // Each block is made as if entries came before it, each entry after a
  // comma; the first entry of the list loses its comma as it is written.
  // False, with nothing done, for a list too small for threads.
  template <typename Entry>
  bool listInParallel(const PageKind& kind, Entry entry, const RecordStream& records, std::int64_t first,
                      const BbsLayouts& layouts) {
    if (!rendersInParallel(input_.rowSharing, records.recordCount() - first, records.recordBytes())) return false;
    // The list is inside the top object and the list itself.
    constexpr std::size_t kDepth = 2;
    flush();
    // Each thread's entries are made with a copy of the run's input of its
    // own: the board's zone keeps what it learnt of each day.
    struct Worker {
      explicit Worker(const PageInput& from) : input(from), feed(input, kDepth) {}
      PageInput input;
      FeedFile feed;
    };
    const auto makeRenderer = [&]() -> RowRenderer {
      auto worker = std::make_shared<Worker>(input_);
      return [worker, entry, &kind, &layouts](std::int64_t index, RecordBytes record, std::string& out) {
        if (!kind.listed(layouts, record)) return;
        JsonWriter& json = worker->feed.json();
        json.beginObject();
        entry(worker->feed, index, record, layouts);
        json.endObject();
        out.append(json.text());
        json.clear();
      };
    };
    bool any = false;
    // An entry of a user is about this long.
    constexpr std::size_t kEntryBytes = 100;
    renderRecords(records, first, input_.rowSharing, kEntryBytes, makeRenderer, [&](std::string_view bytes) {
      if (bytes.empty()) return;
      if (!any) bytes.remove_prefix(1);  // the first entry's comma
      any = true;
      writer_->write(bytes);
    });
    if (any) json_.membersWrittenApart();
    return true;
  }

  const PageInput& input_;
  // None for the entries a worker thread makes apart from the file.
  std::optional<OutputWriter> writer_;
  JsonWriter json_;
  // Kept to reuse their memory from value to value.
  std::string scratch_;
  std::string cased_;
};

// The board's name and RENEGADE.DAT's totals, and beside them what a page
// would otherwise count itself in the lists: the nodes in use and the
// users listed (fewer than RENEGADE.DAT's count, which takes in deleted
// users).
void writeBbs(const PageInput& input, FeedFile& feed) {
  using F = SystemField;
  const SystemView system = input.system.view();
  const SystemLayout& layout = input.layouts->system;
  JsonWriter& json = feed.json();
  json.key("bbs");
  json.beginObject();
  feed.text("name", fieldText(system, layout, F::bbsName));
  feed.text("sysop", fieldText(system, layout, F::sysopName));
  feed.text("phone", fieldText(system, layout, F::bbsPhone));
  feed.number("nodesInUse", static_cast<std::int64_t>(countNodesInUse(input)));
  std::int64_t usersListed = 0;
  forEachPageRecord(input, kUsersPage, [&](std::int64_t, RecordBytes, const BbsLayouts&) { ++usersListed; });
  feed.number("usersListed", usersListed);
  json.key("totals");
  json.beginObject();
  feed.number("calls", system.number(F::totalCalls));
  feed.number("users", system.number(F::totalUsers));
  feed.number("minutes", system.number(F::totalTime));
  feed.number("posts", system.number(F::totalPosts));
  feed.number("downloads", system.number(F::totalDownloads));
  feed.number("uploads", system.number(F::totalUploads));
  feed.number("daysOnline", system.number(F::daysOnline));
  json.endObject();
  json.endObject();
}

// Every top list, all time and this month, the best ten of each, ranked
// in a pass of their own over USERS.DAT (users.json's entries may be made
// on several threads): the handle, the location and the value only, as on
// the page.
void writeTopLists(const PageInput& input, FeedFile& feed) {
  TopRankings rankings;
  for (const TopListDef& list : topLists()) {
    for (const TopPeriod period : {TopPeriod::allTime, TopPeriod::month}) rankings.want(list, period, 10);
  }
  rankings.rankBoard(input);
  JsonWriter& json = feed.json();
  json.key("topLists");
  json.beginObject();
  const std::string& since = rankings.since();
  json.key("monthSince");
  json.string(since.size() == 10 ? since.substr(6, 4) + "-" + since.substr(0, 2) + "-" + since.substr(3, 2) : since);
  json.key("lists");
  json.beginArray();
  for (const TopListDef& list : topLists()) {
    json.beginObject();
    json.key("name");
    json.string(list.name);
    json.key("title");
    json.string(list.title);
    json.key("unit");
    json.string(list.unit);
    for (const TopPeriod period : {TopPeriod::allTime, TopPeriod::month}) {
      json.key(period == TopPeriod::month ? "month" : "allTime");
      json.beginArray();
      std::int64_t rank = 0;
      for (const TopEntry& entry : rankings.ranked(list, period)) {
        json.beginObject();
        feed.number("rank", ++rank);
        feed.name("user", entry.userName);
        feed.text("location", entry.location);
        json.key("value");
        json.numberText(topValueText(entry.value, list.below.has_value()));
        json.endObject();
      }
      json.endArray();
    }
    json.endObject();
  }
  json.endArray();
  json.endObject();
}

void writeBoard(const PageInput& input) {
  writeColoured(input.console, "`%generating board.json... ", 0);
  FeedFile feed(input, kBoardJsonName);
  JsonWriter& json = feed.json();
  json.beginObject();
  feed.number("schema", kFeedSchema);
  json.key("generator");
  json.string(std::string("webtally ") + kVersionText);
  json.key("layout");
  json.string(input.layouts->name);
  // How current the feed is, from the data itself: the same board gives
  // the same text.
  const std::optional<std::int32_t> newest = newestMoment(input);
  feed.moment("asOf", newest.value_or(0));
  writeBbs(input, feed);
  feed.list("nodes", kNodesPage);
  feed.list("lastCallers", kLastCallersPage);
  feed.list("history", kHistoryPage);
  feed.list("bbsList", kBbsListPage);
  writeTopLists(input, feed);
  json.endObject();
  feed.commit();
  writeColoured(input.console, "`0done.", 1);
}

void writeUsers(const PageInput& input) {
  writeColoured(input.console, "`%generating users.json... ", 0);
  FeedFile feed(input, kUsersJsonName);
  feed.json().beginObject();
  feed.number("schema", kFeedSchema);
  feed.list("users", kUsersPage);
  feed.json().endObject();
  feed.commit();
  writeColoured(input.console, "`0done.", 1);
}

}  // namespace

std::optional<Failure> writeJsonFeed(const PageInput& input) {
  if (const std::optional<std::string>& unread = input.boardZone.unreadValue) {
    ConsoleText warning("`$warning: ");
    warning.literal(std::string(kBoardZoneVariable) + "=" + *unread).coloured(" names no zone, so it is not used`7");
    writeProblem(input.problemConsole(), warning,
                 ConsoleText("`7set it to UTC or to the offset of the board's clock, as +01:00 or -05:00, or unset "
                             "it"));
  }
  // Neither file is begun before both could be written.
  const std::vector<std::string> inputs = runInputs(input);
  for (const std::string_view name : {kBoardJsonName, kUsersJsonName}) {
    if (std::optional<Failure> refused =
            checkBeforeWriting(input.fs, input.settings.outputPath() + std::string(name), inputs)) {
      return refused;
    }
  }
  writeBoard(input);
  writeUsers(input);
  return std::nullopt;
}

}  // namespace webtally
