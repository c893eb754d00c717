/*
 * Keeps a file of the users' counters as they stood when the month's counting began, for the
 * month's top lists to count from. Opening takes the kept callers' lock, then either reads this
 * month's file or starts a new one, filled from the totals as users are asked for. Baselines are
 * asked for in rising record order, from MonthCounts itself or from a MonthBlock that is then
 * handed to take; finish commits a new file and lets the lock go. Where no file can be used, a
 * warning is gathered and the totals themselves serve as baselines.
 */
#include "pages/month_file.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "base/process_exit.h"
#include "colour/path_hint.h"
#include "pages/kept_callers_step.h"

namespace webtally {
namespace {

std::string hostName(FileSystem& fs, const std::string& name) { return fs.hostPath(name).value_or(name); }

// Why the file cannot be used; nothing where it can.
std::optional<std::string> damageOf(InputFile& file) {
  // An empty file fails as well as one with a part of a record at its end. A file of exactly one
  // record passes: a header with no users yet.
  const std::uint64_t size = file.size();
  if (size < kMonthRecordSize || size % kMonthRecordSize != 0) {
    return std::to_string(size) + " bytes, not whole records of " + std::to_string(kMonthRecordSize);
  }
  std::vector<std::uint8_t> header(kMonthRecordSize);
  // The header is parsed only once a whole record has been read; a short read counts as damage.
  if (file.readAt(0, header) < header.size() || !readMonthHeader(header)) return "no header of a month's counts";
  return std::nullopt;
}

constexpr std::string_view kCountsNothing = ": the month's top lists count nothing this run";

}  // namespace

// Puts the counters beside the kept callers' file with the same digits, so
// "/s/callers-0123456789abcdef" gives base 3 and "/s/month-0123456789abcdef". An empty result, for
// no kept file or one named otherwise, makes open stop with a warning.
std::string monthCountersFileName(const PageInput& input) {
  const std::string& kept = input.keptCallers.name;
  const std::size_t base = kept.find_last_of("/\\") + 1;  // 0 where there is no separator
  if (kept.empty() || kept.compare(base, 8, "callers-") != 0) return {};
  return kept.substr(0, base) + "month-" + kept.substr(base + 8);
}

// since_ starts as today, the date a new file's header gets; open replaces it when it finds a file
// of this month.
MonthCounts::MonthCounts(const PageInput& input)
    : input_(input), name_(monthCountersFileName(input)), since_(input.today) {
  open();
}

MonthCounts::~MonthCounts() = default;

// A return before a file is in use leaves both anew_ and kept_ empty, the state in which baseline
// hands back the totals.
void MonthCounts::open() {
  FileSystem& fs = input_.fs;
  if (name_.empty()) {
    warn(ConsoleText("can't count the month's top lists: there is no state directory"),
         ConsoleText("`7set HOME (or XDG_STATE_HOME) for the user webtally runs as"));
    return;
  }
  // Asked before makeDirectories, so that nothing is created inside the published directory.
  if (const std::optional<std::string> output = publishedDirectoryAround(input_, input_.keptCallers.directory)) {
    warn(ConsoleText("won't keep the month's counters in ")
             .host(hostName(fs, name_))
             .coloured(": it is in the output directory ")
             .host(hostName(fs, *output))
             .coloured(", which is published")
             .coloured(kCountsNothing),
         ConsoleText("`7set XDG_STATE_HOME to a directory outside it"));
    return;
  }
  try {
    makeDirectories(fs, input_.keptCallers.directory);
    // This is the kept callers' own lock, so a merge of those under the same lock has to wait too.
    // Running out of time gives an empty lock_, handled below, and not a ProcessExit.
    lock_ = fs.lockExclusive(input_.keptCallers.lockName(), kKeptCallersLockWait);
  } catch (const ProcessExit& failure) {
    warn(ConsoleText("can't keep the month's counters in ").host(hostName(fs, name_)).coloured(kCountsNothing),
         ConsoleText("`7").literal(failure.text()));
    return;
  }
  if (!lock_) {
    warn(ConsoleText("can't count the month's top lists: another webtally run has held ")
             .host(hostName(fs, input_.keptCallers.lockName()))
             .coloured(" for " + std::to_string(kKeptCallersLockWait.count()) + " seconds")
             .coloured(kCountsNothing),
         ConsoleText("`7if no other run is under way, the one that holds it has hung: end it"));
    return;
  }
  std::optional<std::string> damage;
  try {
    // Tested before anything is opened, so a link is set aside unread. With neither link nor file,
    // damage and file_ both stay empty and control falls through to beginAnew.
    if (fs.isSymbolicLink(name_)) {
      // Whatever it leads to is not the program's own file.
      damage = "a symbolic link, not a file";
    } else if (fs.fileExists(name_)) {
      file_ = fs.openReadNoLink(name_);
      damage = damageOf(*file_);
    }
  } catch (const ProcessExit& failure) {
    warn(ConsoleText("can't read the month's counters in ").host(hostName(fs, name_)).coloured(kCountsNothing),
         ConsoleText("`7").literal(failure.text()).coloured(" It is left as it is."));
    return;
  }
  if (damage) {
    // Closed before the rename, which Windows can refuse for an open file.
    file_.reset();
    if (!setAside(*damage)) return;
  } else if (file_) {
    kept_.emplace(*file_, kMonthRecordSize, name_);
    const MonthHeader header = *readMonthHeader(kept_->record(0));
    // A file of another month is not damage, only out of date, and is replaced. If March's file is
    // found on 5 April, since_ stays 5 April; later April runs read that date back from the new
    // header.
    if (header.month == monthOfDate(input_.today)) {
      since_ = header.since;
      counting_ = true;
      return;
    }
    // The stream was built on *file_, so it goes first.
    kept_.reset();
    file_.reset();
  }
  beginAnew();
}

// Renamed, never copied or deleted: a damaged file is kept for the sysop
// to look at, in one place.
bool MonthCounts::setAside(const std::string& damage) {
  FileSystem& fs = input_.fs;
  const std::string aside = name_ + ".bad";
  try {
    // Only the latest damaged file is kept. The link test also catches a link whose target is
    // gone.
    if (fs.fileExists(aside) || fs.isSymbolicLink(aside)) fs.deleteFile(aside);
    fs.renameFile(name_, aside);
  } catch (const ProcessExit& failure) {
    warn(ConsoleText("can't set aside the damaged ")
             .host(hostName(fs, name_))
             .coloured(" (")
             .literal(damage)
             .coloured(")")
             .coloured(kCountsNothing),
         ConsoleText("`7").literal(failure.text()).coloured(" It is kept as it is."));
    // Tells open to stop without beginning a new file, which would take the damaged one's place.
    return false;
  }
  warnings_.push_back({.text = ConsoleText("`$warning: ")
                                   .host(hostName(fs, name_))
                                   .coloured(" is damaged (")
                                   .literal(damage)
                                   .coloured(")`7"),
                       .hint = ConsoleText("`7set aside as ")
                                   .host(hostName(fs, aside))
                                   .coloured(" and made anew: the month's lists count from today")});
  return true;
}

void MonthCounts::beginAnew() {
  try {
    anew_.emplace(input_, name_, hostName(input_.fs, name_));
    // The header is record 0, so the user of record i lands at i + 1. written_ leaves the header
    // out and counts users' records only.
    anew_->buffer() += monthHeaderBytes({.month = monthOfDate(input_.today), .since = since_});
    counting_ = true;
  } catch (const ProcessExit& failure) {
    anew_.reset();
    warn(ConsoleText("can't keep the month's counters in ").host(hostName(input_.fs, name_)).coloured(kCountsNothing),
         ConsoleText("`7").literal(failure.text()));
  }
}

// A record not asked for (one the pass leaves out) is kept as zeros, which
// no user's record matches.
void MonthCounts::padTo(std::int64_t index) {
  // With written_ at 3 and index 5, zeros go out for records 3 and 4. An index below written_
  // writes nothing, so callers must go upwards.
  for (; written_ < index; ++written_) anew_->buffer().append(kMonthRecordSize, '\0');
}

// While a new file is being written the totals are both stored and returned, so this run finds no
// difference for the month.
UserCounters MonthCounts::baseline(std::int64_t index, const UserView& user, const UserCounters& totals) {
  if (anew_) {
    padTo(index);
    appendMonthUser(anew_->buffer(), user, totals);
    ++written_;
    anew_->maybeFlush();
    return totals;
  }
  // Without a file to count against, the month counts nothing.
  if (!counting_ || !kept_) return totals;
  // A user past the end of the kept file counts from zero. With 11 records, a header and 10 users,
  // index 9 reads record 10 and index 10 gets empty counters.
  if (index + 1 >= kept_->recordCount()) return UserCounters{};
  return monthBaseline(kept_->record(index + 1), user);
}

// Blocks must come in the order of their records, since padTo only fills forwards: with written_
// at 98 and a block starting at 100, two zero records go first. The block is emptied in every
// mode, ready for its next records.
void MonthCounts::take(MonthBlock& block) {
  if (anew_ && !block.anew_.empty()) {
    padTo(block.anewFirst_);
    anew_->write(block.anew_);
    written_ += static_cast<std::int64_t>(block.anew_.size() / kMonthRecordSize);
  }
  block.clear();
}

void MonthCounts::finish() {
  if (anew_) {
    try {
      if (const std::optional<std::string> lost = anew_->commitUnwarned()) {
        warnings_.push_back(ownershipLostWarning(anew_->shownName(), *lost));
      }
    } catch (const ProcessExit& failure) {
      warn(ConsoleText("can't keep the month's counters in ")
               .host(hostName(input_.fs, name_))
               .coloured(": the month's lists count from the next run"),
           ConsoleText("`7").literal(failure.text()));
    }
    anew_.reset();
  }
  // Released only after the commit, so the next run to get the lock finds the new file in place.
  lock_.reset();
}

void MonthCounts::warn(const ConsoleText& what, const ConsoleText& hint) {
  warnings_.push_back({.text = ConsoleText("`$warning: ").append(what).coloured("`7"), .hint = hint});
}

namespace {
// The kept file is read this many records at a time for a block.
constexpr std::int64_t kKeptReadRecords = (64 << 10) / kMonthRecordSize;
}  // namespace

// The mode is settled here once. kept_ points into `counts`, which must therefore outlive the
// block.
MonthBlock::MonthBlock(const MonthCounts& counts)
    : mode_(counts.anew_                       ? Mode::anew
            : counts.counting_ && counts.kept_ ? Mode::kept
                                               : Mode::nothing),
      kept_(counts.kept_ ? &*counts.kept_ : nullptr) {}

UserCounters MonthBlock::baseline(std::int64_t index, const UserView& user, const UserCounters& totals) {
  switch (mode_) {
    case Mode::nothing:
      return totals;
    case Mode::anew:
      // The first record asked for fixes where the block begins. If that is 40 and 42 comes next,
      // the resize to two records adds zeros for 41 and 42 is appended after them. A lower index
      // would cut off records already stored.
      if (anew_.empty()) anewFirst_ = index;
      // Records between two asked for are kept as zeros, as the whole
      // pass keeps them.
      anew_.resize(static_cast<std::size_t>(index - anewFirst_) * kMonthRecordSize, '\0');
      appendMonthUser(anew_, user, totals);
      return totals;
    case Mode::kept:
      break;
  }
  // The file's record 0 is its header: the user of record `index` is at
  // index + 1.
  const std::int64_t at = index + 1;
  if (at >= kept_->recordCount()) return UserCounters{};
  // The bytes held cover keptRecords_ records from keptFirst_. An index outside them reads a new
  // stretch starting at itself, so rising indexes need few reads; with 11 records and `at` 8, at
  // most 3 are asked for.
  if (at < keptFirst_ || at >= keptFirst_ + keptRecords_) {
    keptFirst_ = at;
    keptRecords_ = kept_->readRecords(at, std::min(kKeptReadRecords, kept_->recordCount() - at), keptBytes_);
    // The file shrank: the records gone count from 0, as for a stream.
    if (at >= keptFirst_ + keptRecords_) return UserCounters{};
  }
  return monthBaseline(
      RecordBytes(keptBytes_.data() + static_cast<std::size_t>(at - keptFirst_) * kMonthRecordSize, kMonthRecordSize),
      user);
}

// Emptying anew_ also lets the next baseline set anewFirst_ afresh. The stretch read from the kept
// file stays for reuse.
void MonthBlock::clear() { anew_.clear(); }

}  // namespace webtally
