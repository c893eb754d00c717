#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "bbsdata/month_counters.h"
#include "bbsdata/record_stream.h"
#include "pages/output_writer.h"
#include "pages/page_input.h"

namespace webtally {

// The month's counters file, beside webtally.cfg with the program's other
// state and never in the output directory.
inline constexpr const char* kMonthCountersFileName = "webtally-month.dat";

// The month's counters as one pass over USERS.DAT reads them. Where the
// file is missing, of another month or damaged (a damaged one is first
// copied to its name + ".bad", over an older copy, so there is never more
// than one), the file is made anew from the pass: the month then counts
// from today, and every user's month so far is 0. Failures to read, set
// aside or write the file leave a warning on input.problemConsole() and
// never stop the page.
class MonthCounts {
 public:
  explicit MonthCounts(const PageInput& input);
  ~MonthCounts();
  MonthCounts(const MonthCounts&) = delete;
  MonthCounts& operator=(const MonthCounts&) = delete;

  // What the month of the user of record `index` counts from; to be asked
  // in increasing record order (a record not asked for counts from 0 next
  // time).
  UserCounters baseline(std::int64_t index, const UserView& user);

  // Puts a file made anew in place, once the pass is over.
  void finish();

  // The date text the month's counts start from.
  const std::string& since() const { return since_; }

 private:
  void beginAnew();
  void warn(const std::string& what, const std::string& why, const std::string& after);

  const PageInput& input_;
  std::string since_;
  std::unique_ptr<InputFile> file_;
  std::optional<RecordStream> kept_;
  std::optional<OutputWriter> anew_;
  // The user records the file made anew holds so far.
  std::int64_t written_ = 0;
};

}  // namespace webtally
