#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/problem.h"
#include "bbsdata/month_counters.h"
#include "bbsdata/record_stream.h"
#include "pages/output_writer.h"
#include "pages/page_input.h"

namespace webtally {

// The month's counters file of `input`: in the state directory beside the
// kept callers ("month-" and the same 16 hex digits of the settings file's
// path), never in the output directory; empty where the environment names
// no state directory.
std::string monthCountersFileName(const PageInput& input);

// The month's counters as one pass over USERS.DAT reads them, read and
// written under the kept callers' lock, held from the start of the pass to
// its end so that two runs never make the month twice. Where the file is
// missing or of another month it is made anew from the pass: the month
// then counts from today, and every user's month so far is 0. A damaged
// file (or a link in its place) is first renamed to its name + ".bad",
// replacing an older one, so there is never more than one, with a warning.
// Where the file cannot be used (no state directory, one inside the output
// directory, the lock held too long, a failure to read, set aside or
// write), a warning says so and the month counts nothing; the page is
// built all the same. The warnings are kept for the caller (takeWarnings),
// so that a pass made early for a later part of a file warns where that
// part is.
class MonthCounts {
 public:
  explicit MonthCounts(const PageInput& input);
  ~MonthCounts();
  MonthCounts(const MonthCounts&) = delete;
  MonthCounts& operator=(const MonthCounts&) = delete;

  // What the month of the user of record `index`, of the totals `totals`
  // (countersOf(user)), counts from; to be asked in increasing record
  // order (a record not asked for counts from 0 next time).
  UserCounters baseline(std::int64_t index, const UserView& user, const UserCounters& totals);

  // Puts a file made anew in place, once the pass is over, and gives the
  // lock back.
  void finish();

  // The warnings kept so far, to be written with writeProblem on the
  // problem console; forgotten here.
  std::vector<Problem> takeWarnings() { return std::exchange(warnings_, {}); }

  // For a pass in blocks on several threads: at each block's turn, in
  // record order, the records the block made for a file made anew are
  // appended (records before the block's first not asked for kept as
  // zeros, as baseline keeps them).
  void take(class MonthBlock& block);

  // The date text the month's counts start from.
  const std::string& since() const { return since_; }

 private:
  void open();
  void beginAnew();
  bool setAside(const std::string& damage);
  void warn(const ConsoleText& what, const ConsoleText& hint);
  void padTo(std::int64_t index);

  friend class MonthBlock;

  const PageInput& input_;
  std::string name_;
  std::string since_;
  std::unique_ptr<FileLock> lock_;
  std::unique_ptr<InputFile> file_;
  std::optional<RecordStream> kept_;
  std::optional<OutputWriter> anew_;
  // The user records the file made anew holds so far.
  std::int64_t written_ = 0;
  // Whether the month counts from the file (kept or made anew); otherwise
  // it counts nothing.
  bool counting_ = false;
  std::vector<Problem> warnings_;
};

// One block's part of the month's counters, asked for on a worker thread
// while other blocks are asked for on others: the kept file is read at the
// block's own records, and the records of a file made anew are collected
// for MonthCounts::take. Made on the pass's thread, after `counts`.
// On cache lines of its own: the blocks of several threads are made one
// after another, and two threads writing next to each other's members slow
// both.
class alignas(128) MonthBlock {
 public:
  explicit MonthBlock(const MonthCounts& counts);

  // As MonthCounts::baseline, for the block's records in increasing order.
  UserCounters baseline(std::int64_t index, const UserView& user, const UserCounters& totals);

  // Forgets what the block collected, for the next block.
  void clear();

 private:
  friend class MonthCounts;

  enum class Mode : std::uint8_t { nothing, kept, anew };
  Mode mode_;
  const RecordStream* kept_;
  // The kept file's records read last, from keptFirst_ on.
  std::vector<std::uint8_t> keptBytes_;
  std::int64_t keptFirst_ = 0;
  std::int64_t keptRecords_ = 0;
  // The records for a file made anew, from record anewFirst_ on.
  std::string anew_;
  std::int64_t anewFirst_ = 0;
};

}  // namespace webtally
