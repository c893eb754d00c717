#include "bbsdata/record_stream.h"

#include <algorithm>

#include "base/process_exit.h"

namespace webtally {
namespace {
// One read brings in many records: few system calls, little memory.
constexpr std::size_t kBlockBytes = 1 << 20;
}  // namespace

std::size_t BytesInputFile::readAt(std::uint64_t offset, std::span<std::uint8_t> out) {
  if (offset >= bytes_.size()) return 0;
  const std::size_t count = std::min<std::size_t>(out.size(), bytes_.size() - static_cast<std::size_t>(offset));
  std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(offset), count, out.begin());
  return count;
}

RecordStream::RecordStream(InputFile& file, std::size_t recordSize, std::string name)
    : file_(file),
      recordSize_(recordSize),
      name_(std::move(name)),
      // The count is taken once: a file the BBS appends to while the page is
      // built lists the records it had when the listing began.
      count_(static_cast<std::int64_t>(file.size() / recordSize)),
      block_(std::max<std::size_t>(1, kBlockBytes / recordSize) * recordSize) {}

std::int64_t RecordStream::readRecords(std::int64_t first, std::int64_t count, std::vector<std::uint8_t>& out) const {
  const std::size_t bytes = static_cast<std::size_t>(count) * recordSize_;
  out.resize(bytes);
  const auto offset = static_cast<std::uint64_t>(first) * recordSize_;
  std::size_t done = 0;
  while (done < bytes) {
    const std::size_t got = file_.readAt(offset + done, std::span(out.data() + done, bytes - done));
    // The file shrank under us: the records from the first not read whole
    // on are gone.
    if (got == 0) break;
    done += got;
  }
  return static_cast<std::int64_t>(done / recordSize_);
}

RecordBytes RecordStream::record(std::int64_t index) {
  if (index < blockFirst_ || index >= blockFirst_ + blockRecords_) {
    // Past where the file was found to end: gone, whatever the file holds
    // by now.
    if (index >= count_) {
      blockRecords_ = 0;
      return RecordBytes();
    }
    const auto perBlock = static_cast<std::int64_t>(block_.size() / recordSize_);
    const std::int64_t wanted = std::min(perBlock, count_ - index);
    const std::size_t bytes = static_cast<std::size_t>(wanted) * recordSize_;
    const std::size_t got =
        file_.readAt(static_cast<std::uint64_t>(index) * recordSize_, std::span(block_.data(), bytes));
    // The file shrank under us (the BBS emptied or rewrote it): it is read
    // as it now stands, and the records that are gone end the listing.
    if (got < recordSize_) {
      count_ = index;
      blockRecords_ = 0;
      return RecordBytes();
    }
    blockFirst_ = index;
    blockRecords_ = static_cast<std::int64_t>(got / recordSize_);
  }
  const std::size_t start = static_cast<std::size_t>(index - blockFirst_) * recordSize_;
  return RecordBytes(block_.data() + start, recordSize_);
}

}  // namespace webtally

namespace webtally {

void readFirstRecord(FileSystem& fs, const std::string& name, std::span<std::uint8_t> out) {
  auto file = fs.openRead(name);
  readFirstRecord(*file, name, out);
}

void readFirstRecord(InputFile& file, const std::string& name, std::span<std::uint8_t> out) {
  if (file.readAt(0, out) < out.size()) {
    throw ioFailure(dos_error::readError, "read of " + name + " record 0 (read past end of file)");
  }
}

}  // namespace webtally
