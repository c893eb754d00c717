#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "bbsdata/byte_fields.h"
#include "platform/file_system.h"

namespace webtally {

// An input file whose bytes are in memory: records the run put together
// itself, or none at all.
class BytesInputFile : public InputFile {
 public:
  explicit BytesInputFile(std::vector<std::uint8_t> bytes = {}) : bytes_(std::move(bytes)) {}
  std::uint64_t size() override { return bytes_.size(); }
  std::size_t readAt(std::uint64_t offset, std::span<std::uint8_t> out) override;

 private:
  std::vector<std::uint8_t> bytes_;
};

// Reads the fixed-size records of an open data file in order, many at a
// time, holding only one block in memory.
class RecordStream {
 public:
  // `name` names the file in failure reports.
  RecordStream(InputFile& file, std::size_t recordSize, std::string name);

  // Whole records in the file when it was opened; a trailing partial record
  // does not count. Less once a read has found the file shorter.
  std::int64_t recordCount() const { return count_; }
  // The size of one record in bytes.
  std::size_t recordBytes() const { return recordSize_; }
  // The bytes of record `index` (0 <= index < recordCount()). Records are
  // fastest read in increasing order. Empty when the file has shrunk since
  // it was counted and the record is gone: recordCount() is then `index`.
  RecordBytes record(std::int64_t index);
  // Reads records first to first + count - 1 (all within recordCount())
  // into `out`, resized to hold them, without going through the block
  // record() reads into; returns how many were read whole, fewer where the
  // file has shrunk since it was counted (the records from there on are
  // gone, as for record()). Changes nothing of the stream, recordCount()
  // included: several threads may read at once.
  std::int64_t readRecords(std::int64_t first, std::int64_t count, std::vector<std::uint8_t>& out) const;

 private:
  InputFile& file_;
  std::size_t recordSize_;
  std::string name_;
  std::int64_t count_;
  std::vector<std::uint8_t> block_;
  std::int64_t blockFirst_ = 0;
  std::int64_t blockRecords_ = 0;
};

}  // namespace webtally

namespace webtally {

// Opens `name` and reads its first out.size() bytes (its first record) into
// `out`; a shorter file is a read past its end.
void readFirstRecord(FileSystem& fs, const std::string& name, std::span<std::uint8_t> out);
// The same from a file already open, named `name` in the failure report.
void readFirstRecord(InputFile& file, const std::string& name, std::span<std::uint8_t> out);

}  // namespace webtally
