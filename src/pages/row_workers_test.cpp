#include "pages/row_workers.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/process_exit.h"

namespace webtally {
namespace {

constexpr std::size_t kRecordSize = 4;

// Records 0, 1, 2, ... each holding its number in its first byte.
std::vector<std::uint8_t> numberedRecords(int count) {
  std::vector<std::uint8_t> bytes;
  for (int i = 0; i < count; ++i) {
    bytes.push_back(static_cast<std::uint8_t>(i));
    bytes.insert(bytes.end(), kRecordSize - 1, 0);
  }
  return bytes;
}

// A file that says it is larger than it is: records beyond `readable`
// are gone by the time they are read, as when the BBS shrinks the file.
class ShrunkFile : public InputFile {
 public:
  ShrunkFile(std::vector<std::uint8_t> bytes, std::uint64_t claimed) : inner_(std::move(bytes)), claimed_(claimed) {}
  std::uint64_t size() override { return claimed_; }
  std::size_t readAt(std::uint64_t offset, std::span<std::uint8_t> out) override { return inner_.readAt(offset, out); }

 private:
  BytesInputFile inner_;
  std::uint64_t claimed_;
};

// The rows of record `index`: its number and the byte read from it, so that
// a row made from the wrong record's bytes shows; records whose number is a
// multiple of 5 are not listed.
RowRenderer renderer(int throwAt = -1) {
  return [throwAt](std::int64_t index, RecordBytes record, std::string& out) {
    if (index == throwAt) throw std::runtime_error("render of record " + std::to_string(index));
    if (index % 5 == 0) return;
    out += std::to_string(index) + "=" + std::to_string(record[0]) + ";";
  };
}

std::string rowsOf(int first, int end) {
  std::string rows;
  const RowRenderer render = renderer();
  const std::vector<std::uint8_t> bytes = numberedRecords(end);
  for (int i = first; i < end; ++i) {
    render(i, RecordBytes(bytes.data() + static_cast<std::size_t>(i) * kRecordSize, kRecordSize), rows);
  }
  return rows;
}

struct Rendered {
  std::string written;
  int writes = 0;
  std::string failure;  // what was thrown, empty when nothing was
};

Rendered renderWith(InputFile& file, std::int64_t first, RowSharing sharing, int throwAt = -1, int failWrite = -1) {
  Rendered run;
  RecordStream records(file, kRecordSize, "X.DAT");
  try {
    renderRecords(
        records, first, sharing, 10, [&] { return renderer(throwAt); },
        [&](std::string_view bytes) {
          if (++run.writes == failWrite) throw std::runtime_error("write " + std::to_string(run.writes));
          run.written += bytes;
        });
  } catch (const std::exception& e) {
    run.failure = e.what();
  }
  return run;
}

TEST(RowWorkersTest, RowsComeOutInOrderWhateverTheThreadsAndBlocks) {
  struct Case {
    unsigned threads;
    std::size_t blockRecords;
    std::size_t blockRowBytes;
    int records;
    std::int64_t first;
  };
  const std::vector<Case> cases = {
      {2, 1, 1 << 20, 2, 0},   {2, 1, 1 << 20, 50, 1},    {3, 2, 1 << 20, 51, 0}, {8, 3, 1 << 20, 200, 7},
      {8, 1, 1 << 20, 3, 0},   {16, 7, 1 << 20, 1000, 0}, {4, 100, 20, 300, 0},   {4, 100, 1, 40, 0},
      {3, 1, 1 << 20, 10, 10}, {3, 1, 1 << 20, 10, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("threads " + std::to_string(c.threads) + ", " + std::to_string(c.blockRecords) +
                 " records a block, rows of at most " + std::to_string(c.blockRowBytes) + " bytes a block, " +
                 std::to_string(c.records) + " records from " + std::to_string(c.first));
    BytesInputFile file(numberedRecords(c.records));
    const Rendered run = renderWith(file, c.first, {c.threads, c.blockRecords * kRecordSize, c.blockRowBytes});
    EXPECT_EQ(run.failure, "");
    EXPECT_EQ(run.written, rowsOf(static_cast<int>(std::min<std::int64_t>(c.first, c.records)), c.records));
  }
}

TEST(RowWorkersTest, AFailureOrTheFileEndStopsTheRowsAtTheFirstBlockItStruck) {
  // Blocks of 2 records on 4 threads; 40 records.
  const RowSharing sharing{4, 2 * kRecordSize, 1 << 20};
  struct Case {
    const char* name;
    std::uint64_t claimedRecords;  // what the file's size says; 40 are there
    int throwAt;
    int failWrite;
    std::string failure;
    std::string written;
  };
  const std::vector<Case> cases = {
      {"records gone from the file end the list", 44, -1, -1, "", rowsOf(0, 40)},
      {"the renderer fails", 40, 13, -1, "render of record 13", rowsOf(0, 12)},
      {"the renderer fails at the last record", 40, 39, -1, "render of record 39", rowsOf(0, 38)},
      {"a write fails", 40, -1, 4, "write 4", rowsOf(0, 6)},
      {"a write fails before a later block's renderer", 40, 30, 2, "write 2", rowsOf(0, 2)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Many times over: the threads take their blocks in another order
    // each time, and the outcome must not change.
    for (int round = 0; round < 20; ++round) {
      ShrunkFile file(numberedRecords(40), c.claimedRecords * kRecordSize);
      const Rendered run = renderWith(file, 0, sharing, c.throwAt, c.failWrite);
      ASSERT_EQ(run.failure, c.failure);
      ASSERT_EQ(run.written, c.written);
    }
  }
}

TEST(RowWorkersTest, SmallListsStayOnTheCallingThread) {
  struct Case {
    unsigned threads;
    std::int64_t records;
    std::size_t recordSize;
    bool parallel;
  };
  const std::vector<Case> cases = {
      {1, 1000000, 512, false}, {2, 8191, 512, false}, {2, 8192, 512, true},   {15, 8192, 512, true},
      {15, 100, 512, false},    {4, 2, 1 << 22, true}, {4, 1, 1 << 22, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.records) + " records of " + std::to_string(c.recordSize) + " bytes on " +
                 std::to_string(c.threads) + " threads");
    EXPECT_EQ(rendersInParallel(RowSharing{.threads = c.threads}, c.records, c.recordSize), c.parallel);
  }
}

}  // namespace
}  // namespace webtally
