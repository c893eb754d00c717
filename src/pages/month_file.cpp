#include "pages/month_file.h"

#include <vector>

#include "base/process_exit.h"
#include "console/path_hint.h"

namespace webtally {
namespace {

std::string hostName(FileSystem& fs, const std::string& name) { return fs.hostPath(name).value_or(name); }

// Why the file cannot be used; nothing where it can.
std::optional<std::string> damageOf(InputFile& file) {
  const std::uint64_t size = file.size();
  if (size < kMonthRecordSize || size % kMonthRecordSize != 0) {
    return std::to_string(size) + " bytes, not whole records of " + std::to_string(kMonthRecordSize);
  }
  std::vector<std::uint8_t> header(kMonthRecordSize);
  if (file.readAt(0, header) < header.size() || !readMonthHeader(header)) return "no header of a month's counts";
  return std::nullopt;
}

// Copies the damaged file, block by block, to its ".bad" name, which it
// replaces: one copy, never a growing series.
void setAside(const PageInput& input, InputFile& file, const std::string& asideName) {
  OutputWriter out(input, asideName);
  std::vector<std::uint8_t> block(OutputWriter::kFlushBytes);
  for (std::uint64_t at = 0;;) {
    const std::size_t got = file.readAt(at, block);
    if (got == 0) break;
    out.write(std::string_view(reinterpret_cast<const char*>(block.data()), got));
    at += got;
  }
  out.commit();
}

}  // namespace

MonthCounts::MonthCounts(const PageInput& input) : input_(input), since_(input.today) {
  const std::string name = kMonthCountersFileName;
  const std::int32_t month = monthOfDate(input.today);
  if (input.fs.fileExists(name)) {
    try {
      file_ = input.fs.openRead(name);
      if (const std::optional<std::string> damage = damageOf(*file_)) {
        const std::string aside = name + ".bad";
        try {
          setAside(input, *file_, aside);
        } catch (const ProcessExit& failure) {
          // Never made anew over bytes that could not be kept elsewhere.
          file_.reset();
          warn("can't set aside the damaged " + hostName(input.fs, name), failure.text(),
               ": it is kept as it is, and the month's lists count nothing");
          return;
        }
        warn(hostName(input.fs, name) + " is damaged (" + *damage + ")", "set aside as " + hostName(input.fs, aside),
             " and made anew: the month's lists count from today");
        file_.reset();
      } else {
        kept_.emplace(*file_, kMonthRecordSize, name);
        const MonthHeader header = *readMonthHeader(kept_->record(0));
        if (header.month == month) {
          since_ = header.since;
        } else {
          kept_.reset();
          file_.reset();
        }
      }
    } catch (const ProcessExit& failure) {
      kept_.reset();
      file_.reset();
      warn("can't read " + hostName(input.fs, name), failure.text(), ": the month's lists count from today");
    }
  }
  if (!kept_) beginAnew();
}

MonthCounts::~MonthCounts() = default;

void MonthCounts::beginAnew() {
  try {
    anew_.emplace(input_, kMonthCountersFileName);
    anew_->buffer() += monthHeaderBytes({.month = monthOfDate(input_.today), .since = since_});
  } catch (const ProcessExit& failure) {
    anew_.reset();
    warn("can't keep the month's counters in " + hostName(input_.fs, kMonthCountersFileName), failure.text(),
         ": the month's lists count nothing; let webtally write in the directory of webtally.cfg");
  }
}

UserCounters MonthCounts::baseline(std::int64_t index, const UserView& user) {
  if (anew_) {
    // A record not asked for (one the pass leaves out) is kept as zeros,
    // which no user's record matches.
    for (; written_ < index; ++written_) anew_->buffer().append(kMonthRecordSize, '\0');
    anew_->buffer() += monthUserBytes(user);
    ++written_;
    anew_->maybeFlush();
    return countersOf(user);
  }
  // Without a file to count against, the month counts nothing.
  if (!kept_) return countersOf(user);
  if (index + 1 >= kept_->recordCount()) return UserCounters{};
  return monthBaseline(kept_->record(index + 1), user);
}

void MonthCounts::finish() {
  if (!anew_) return;
  try {
    anew_->commit();
  } catch (const ProcessExit& failure) {
    warn("can't keep the month's counters in " + hostName(input_.fs, kMonthCountersFileName), failure.text(),
         ": the month's lists count from the next run");
  }
  anew_.reset();
}

void MonthCounts::warn(const std::string& what, const std::string& why, const std::string& after) {
  writeProblem(input_.problemConsole(), ConsoleText("`$warning: ").literal(what),
               ConsoleText("`7").literal(why).coloured(after));
}

}  // namespace webtally
