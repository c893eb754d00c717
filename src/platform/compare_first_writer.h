#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/unchanged_file.h"

namespace webtally {

// What a system gives CompareFirstWriter: the old file, held open from
// the moment the new one was begun, and the temporary file that is to
// replace it.
class ReplacementFiles {
 public:
  virtual ~ReplacementFiles() = default;
  // Reads exactly `into.size()` bytes of the old file from offset `at`:
  // true, or false when the file ends first. A failure throws the read
  // error report.
  virtual bool readOld(std::span<char> into, std::uint64_t at) = 0;
  // Whether the old file still has the size and modification time it had
  // when it was opened: false once anything wrote it in place.
  virtual bool oldAsOpened() = 0;
  // Appends `bytes` to the temporary file. A failure (a full disk among
  // them) throws the write error report.
  virtual void writeNew(std::string_view bytes) = 0;
  // Appends up to `length` bytes of the old file, from offset `at`, to the
  // temporary file without passing them through the program: how many it
  // appended. Fewer, none where the system has no such copy, or where it
  // is refused or fails, leave the rest to readOld and writeNew, which
  // report what fails.
  virtual std::uint64_t copyOldInKernel(std::uint64_t at, std::uint64_t length) {
    (void)at;
    (void)length;
    return 0;
  }
  // Called once the old file is read no more (its prefix copied): it may
  // be closed.
  virtual void releaseOld() {}
};

// Writes a file that replaces an old one, comparing before it writes:
// while the bytes given are still the old file's first bytes, nothing is
// written, only compared (see UnchangedFileCheck). At the first
// difference (or at the end, when the new file is shorter) the prefix
// found equal is copied from the old file into the temporary file, and
// the rest is written as it comes. A file that comes out the same writes
// no data at all.
//
// The prefix copied must be the bytes compared: an old file written in
// place (its size or time changed) between its opening and the copy fails
// the file with a write error, and the old file stays as it is.
class CompareFirstWriter {
 public:
  // `oldSize`: the size of the old regular file as it was opened, or
  // nothing where there is none to compare with (every byte is then
  // written at once). `name`: the file as reports name it. `files` must
  // outlive the writer.
  CompareFirstWriter(ReplacementFiles& files, std::optional<std::uint64_t> oldSize, std::string name);
  CompareFirstWriter(const CompareFirstWriter&) = delete;
  CompareFirstWriter& operator=(const CompareFirstWriter&) = delete;

  // Compares or writes the next bytes.
  void write(std::string_view bytes);

  // Whether nothing has been written yet: every byte so far is the old
  // file's.
  bool comparing() const { return comparing_; }

  // Called once every byte is given. True when they are the whole old
  // file, as it was opened: nothing was written, and the old file may
  // stay. Otherwise the temporary file holds every byte given (the prefix
  // owed is copied now), and false.
  bool finish();

  // For a file that finish() found the same but that may not stay where
  // it is (its name now leads to another file): copies it whole into the
  // temporary file, which then holds every byte given.
  void writeOut();

 private:
  // Copies the first `length` bytes of the old file into the temporary
  // file, and makes sure they are still the ones compared.
  void copyPrefix(std::uint64_t length);
  bool readToCompare(std::span<char> into, std::uint64_t at);
  [[noreturn]] void failChanged() const;

  ReplacementFiles& files_;
  std::optional<std::uint64_t> oldSize_;
  std::string name_;
  UnchangedFileCheck check_;
  bool comparing_;
  // The bytes given while comparing.
  std::uint64_t compared_ = 0;
};

}  // namespace webtally
