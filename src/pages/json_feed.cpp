#include "pages/json_feed.h"

#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/json_writer.h"
#include "base/process_exit.h"
#include "base/text_utils.h"
#include "base/version.h"
#include "colour/colour_writer.h"
#include "colour/path_hint.h"
#include "datetime/date_text.h"
#include "pages/listed_records.h"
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

// About how long an entry of the user list is, and one of the lists of
// board.json that can be long enough for threads (the BBS list): a block's
// buffer made about as large as its entries need grows no further.
constexpr std::size_t kUserEntryBytes = 100;
constexpr std::size_t kListEntryBytes = 300;

// One feed file being written: the JSON text goes to the file in blocks,
// and the values of the BBS's files are made what the pages show.
class FeedFile final : public FeedEntry {
 public:
  // What a failure to write the file (a full disk) does: stops the run
  // there, or is kept for commit to throw while the rest of the text is
  // made and dropped, so that what is read alongside the file goes on.
  enum class OnFailure : std::uint8_t { stop, keepForCommit };

  FeedFile(const PageInput& input, std::string_view name, OnFailure onFailure = OnFailure::stop)
      : input_(input),
        onFailure_(onFailure),
        json_(kIndentedLevels, OutputWriter::kFlushBytes + OutputWriter::kFlushBytes / 2) {
    attempt([&] { writer_.emplace(input, input.settings.outputPath() + std::string(name)); });
  }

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

  // Hands on the whole text (once), and gives back the memory it was made
  // in; the file is put in place by commit.
  void finishText() {
    if (finished_) return;
    finished_ = true;
    json_.finish();
    flush();
    json_ = JsonWriter(kIndentedLevels);
  }

  void commit() {
    finishText();
    if (failure_) std::rethrow_exception(failure_);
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

  // One entry of a list of `kind`: an object of the kind's feed fields.
  struct Entry {
    explicit Entry(const PageKind& kind) : fields(feedFields(kind)) {}
    void operator()(FeedFile& feed, std::int64_t index, RecordBytes record, const BbsLayouts& layouts) const {
      JsonWriter& json = feed.json();
      json.beginObject();
      for (const PublishedField* field : fields) field->feed(feed, field->feedKey, index, record, layouts);
      json.endObject();
    }
    std::vector<const PublishedField*> fields;
  };

  // A list of the records a page of `kind` lists, one object each of the
  // kind's feed fields.
  void list(std::string_view key, const PageKind& kind) {
    const Entry entry(kind);
    json_.key(key);
    json_.beginArray();
    forEachPageRecord(
        input_, kind,
        [&](std::int64_t index, RecordBytes record, const BbsLayouts& layouts) {
          entry(*this, index, record, layouts);
          maybeFlush();
        },
        [&](const RecordStream& records, std::int64_t first, const BbsLayouts& layouts) {
          if (!rendersInParallel(input_.rowSharing, records.recordCount() - first, records.recordBytes())) {
            return false;
          }
          listInParallel(kind, entry, kListEntryBytes, records, first, first, layouts, [] { return NoTally{}; });
          return true;
        });
    json_.endArray();
  }

  // What a list on several threads adds up besides its entries: nothing.
  struct NoTally {
    void offer(std::int64_t, RecordBytes) {}
    void counted() {}
    void turn(bool) {}
  };

  // The entries of a large list, rendered on several threads as the pages'
  // rows are (see renderRecordBlocks), each block of entries written in
  // order: the records from `first` on, those the kind lists from
  // `listFrom` on. Each block is made as if entries came before it, each
  // entry after a comma; the first entry of the list loses its comma as it
  // is written. Each thread has a tally of its own from makeTally(), told
  // of each record (offer), of each entry (counted) and of its block's turn
  // (turn, see BlockRenderer).
  template <typename MakeTally>
  void listInParallel(const PageKind& kind, const Entry& entry, std::size_t entryBytes, const RecordStream& records,
                      std::int64_t first, std::int64_t listFrom, const BbsLayouts& layouts, MakeTally makeTally) {
    // The list is inside the top object and the list itself.
    constexpr std::size_t kDepth = 2;
    flush();
    // Each thread's entries are made with a copy of the run's input of its
    // own: the board's zone keeps what it learnt of each day.
    using Tally = decltype(makeTally());
    // Each on cache lines of its own: the workers are made one after
    // another on this thread, and a worker writing its entries next to
    // another's members slowed both (measured: json on two threads took a
    // quarter longer in some runs, depending on how the heap was laid out).
    struct alignas(128) Worker {
      Worker(const PageInput& from, Tally made) : input(from), feed(input, kDepth), tally(std::move(made)) {}
      PageInput input;
      FeedFile feed;
      Tally tally;
    };
    const auto makeRenderer = [&]() -> BlockRenderer {
      auto worker = std::make_shared<Worker>(input_, makeTally());
      return {
          .row =
              [worker, &entry, &kind, &layouts, listFrom](std::int64_t index, RecordBytes record, std::string& out) {
                worker->tally.offer(index, record);
                if (index < listFrom || !kind.listed(layouts, record)) return;
                worker->tally.counted();
                JsonWriter& json = worker->feed.json();
                entry(worker->feed, index, record, layouts);
                out.append(json.text());
                json.clear();
              },
          .turn = [worker](bool listed) { worker->tally.turn(listed); }};
    };
    bool any = false;
    renderRecordBlocks(records, first, input_.rowSharing, entryBytes, makeRenderer, [&](std::string_view bytes) {
      if (bytes.empty()) return;
      if (!any) bytes.remove_prefix(1);  // the first entry's comma
      any = true;
      attempt([&] {
        if (writer_) writer_->write(bytes);
      });
    });
    if (any) json_.membersWrittenApart();
  }

 private:
  void flush() {
    attempt([&] {
      if (writer_) writer_->write(json_.text());
    });
    json_.clear();
  }

  // Runs `write`, a step of writing the file; a failure is kept where the
  // file keeps it, and the file, dropped unfinished, writes nothing more.
  template <typename Write>
  void attempt(Write write) {
    if (onFailure_ == OnFailure::stop) {
      write();
      return;
    }
    if (failure_) return;
    try {
      write();
    } catch (const ProcessExit&) {
      failure_ = std::current_exception();
      writer_.reset();
    }
  }

  const PageInput& input_;
  OnFailure onFailure_ = OnFailure::stop;
  // None for the entries a worker thread makes apart from the file, and
  // once a failure is kept.
  std::optional<OutputWriter> writer_;
  std::exception_ptr failure_;
  bool finished_ = false;
  JsonWriter json_;
  // Kept to reuse their memory from value to value.
  std::string scratch_;
  std::string cased_;
};

// users.json, the number of users it lists and the top lists, made in one
// pass over USERS.DAT (every record, from record 0, for the month's
// counters; the users listed as the user list lists them). users.json is
// written as the pass goes, and put in place by commit; a failure to write
// it is thrown there, once board.json is written, as if it were written
// after board.json. The top lists' warnings wait for reportWarnings, where
// the lists are written.
class UsersPass {
 public:
  explicit UsersPass(const PageInput& input)
      : input_(input), file_(input, kUsersJsonName, FeedFile::OnFailure::keepForCommit) {
    for (const TopListDef& list : topLists()) {
      for (const TopPeriod period : {TopPeriod::allTime, TopPeriod::month}) rankings_.want(list, period, 10);
    }
    JsonWriter& json = file_.json();
    json.beginObject();
    file_.number("schema", kFeedSchema);
    json.key("users");
    json.beginArray();
    run();
    json.endArray();
    json.endObject();
    file_.finishText();
  }

  std::int64_t listed() const { return listed_; }
  TopRankings& rankings() { return rankings_; }
  void commit() { file_.commit(); }

 private:
  // What a block on another thread adds up: the users it lists and its
  // own best users, taken in at its turn.
  struct Tally {
    UsersPass* pass;
    std::unique_ptr<TopRankingBlock> block;
    std::int64_t entries = 0;

    void offer(std::int64_t index, RecordBytes record) {
      block->offer(index, UserView(record, pass->data_.layouts.users));
    }
    void counted() { ++entries; }
    void turn(bool kept) {
      if (kept) {
        pass->rankings_.take(*block);
        pass->listed_ += entries;
      }
      block->clear();
      entries = 0;
    }
  };

  void run() {
    const std::unique_ptr<InputFile> file = openPageRecords(input_, kUsersPage, data_, KeptStep::none);
    const BbsLayouts& layouts = data_.layouts;
    RecordStream records(*file, kUsersPage.recordSize(layouts), data_.fileName);
    const std::int64_t listFrom = firstInWindow(kUsersPage.listing, input_.settings, records.recordCount());
    const FeedFile::Entry entry(kUsersPage);
    rankings_.begin(fitted_);
    if (rendersInParallel(input_.rowSharing, records.recordCount(), records.recordBytes())) {
      file_.listInParallel(kUsersPage, entry, kUserEntryBytes, records, 0, listFrom, layouts,
                           [&] { return Tally{.pass = this, .block = rankings_.makeBlock()}; });
    } else {
      for (std::int64_t index = 0; index < records.recordCount(); ++index) {
        const RecordBytes record = records.record(index);
        // The file shrank while it was read: what is gone is not listed.
        if (record.empty()) break;
        rankings_.offer(index, UserView(record, layouts.users));
        if (index < listFrom || !kUsersPage.listed(layouts, record)) continue;
        ++listed_;
        entry(file_, index, record, layouts);
        file_.maybeFlush();
      }
    }
    rankings_.finish();
  }

  const PageInput& input_;
  // USERS.DAT and the layouts it is read with, and the run's input with
  // them, which the month's counters keep to the end of the pass.
  PageData data_ = findPageData(input_, kUsersPage);
  PageInput fitted_ = withLayouts(input_, data_.layouts);
  FeedFile file_;
  TopRankings rankings_;
  std::int64_t listed_ = 0;

  static PageInput withLayouts(const PageInput& input, const BbsLayouts& layouts) {
    PageInput fitted = input;
    fitted.layouts = &layouts;
    return fitted;
  }
};

// The board's name and RENEGADE.DAT's totals, and beside them what a page
// would otherwise count itself in the lists: the nodes in use and the
// users listed (fewer than RENEGADE.DAT's count, which takes in deleted
// users).
void writeBbs(const PageInput& input, FeedFile& feed, std::size_t nodesInUse, std::int64_t usersListed) {
  using F = SystemField;
  const SystemView system = input.system.view();
  const SystemLayout& layout = input.layouts->system;
  JsonWriter& json = feed.json();
  json.key("bbs");
  json.beginObject();
  feed.text("name", fieldText(system, layout, F::bbsName));
  feed.text("sysop", fieldText(system, layout, F::sysopName));
  feed.text("phone", fieldText(system, layout, F::bbsPhone));
  feed.number("nodesInUse", static_cast<std::int64_t>(nodesInUse));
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

// Every top list, all time and this month, the best ten of each, as the
// pass over USERS.DAT ranked them: the handle, the location and the value
// only, as on the page. The month's warnings are given here.
void writeTopLists(const PageInput& input, FeedFile& feed, TopRankings& rankings) {
  rankings.reportWarnings(input.problemConsole());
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

// board.json, and users.json after it. USERS.DAT is read once, for both,
// before the rest of board.json: users.json is written as it is read and
// put in place once board.json is.
void writeFeed(const PageInput& input) {
  writeColoured(input.console, "`%generating board.json... ", 0);
  FeedFile feed(input, kBoardJsonName);
  // How current the feed is, from the data itself: the same board gives
  // the same text.
  const std::optional<std::int32_t> newest = newestMoment(input);
  const std::size_t nodesInUse = countNodesInUse(input);
  UsersPass users(input);
  JsonWriter& json = feed.json();
  json.beginObject();
  feed.number("schema", kFeedSchema);
  json.key("generator");
  json.string(std::string("webtally ") + kVersionText);
  json.key("layout");
  json.string(input.layouts->name);
  feed.moment("asOf", newest.value_or(0));
  writeBbs(input, feed, nodesInUse, users.listed());
  feed.list("nodes", kNodesPage);
  feed.list("lastCallers", kLastCallersPage);
  feed.list("history", kHistoryPage);
  feed.list("bbsList", kBbsListPage);
  writeTopLists(input, feed, users.rankings());
  json.endObject();
  feed.commit();
  writeColoured(input.console, "`0done.", 1);

  writeColoured(input.console, "`%generating users.json... ", 0);
  users.commit();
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
  writeFeed(input);
  return std::nullopt;
}

}  // namespace webtally
