#include "pages/row_workers.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace webtally {
namespace {

// Blocks a thread is there for, at the least (but two threads for two
// blocks or more).
constexpr std::int64_t kBlocksPerThread = 4;

// A block's records are read this many bytes at a time, into one buffer
// per thread.
constexpr std::size_t kReadBytes = 256 << 10;

std::int64_t recordsIn(std::size_t bytes, std::size_t each) {
  return static_cast<std::int64_t>(std::max<std::size_t>(1, bytes / std::max<std::size_t>(1, each)));
}

// The blocks of one page and the threads that make them. Each thread in
// turn takes the next block, reads and renders it into its own buffer,
// then waits until every block before it is written and writes it: the
// bytes go to the file from the core that made them, in order. (Handing
// them to one writing thread was measured slower: reading another core's
// freshly written buffer costs more than the write itself.)
class Blocks {
 public:
  Blocks(const RecordStream& records, std::int64_t first, std::int64_t perBlock, std::size_t rowBytes,
         const std::function<void(std::string_view bytes)>& write)
      : records_(records), first_(first), perBlock_(perBlock), rowBytes_(rowBytes), write_(write) {
    const std::int64_t count = records.recordCount();
    blocks_ = first < count ? (count - first + perBlock - 1) / perBlock : 0;
  }

  std::int64_t count() const { return blocks_; }

  // Makes and writes blocks until none is left or one failed.
  void work(const BlockRenderer& renderer) {
    const RowRenderer& render = renderer.row;
    std::vector<std::uint8_t> bytes;
    std::string out;
    out.reserve(rowBytes_ + rowBytes_ / 4);
    const std::size_t recordSize = records_.recordBytes();
    const std::int64_t perRead = recordsIn(kReadBytes, recordSize);
    for (;;) {
      std::int64_t number = 0;
      {
        const std::lock_guard lock(mutex_);
        if (failed_ || ended_ || next_ == blocks_) return;
        number = next_++;
      }
      std::exception_ptr error;
      bool cut = false;    // whether the file ended within the block
      bool ended = false;  // whether it ended in a block before this one
      out.clear();
      try {
        const std::int64_t begin = first_ + number * perBlock_;
        const std::int64_t end = std::min(begin + perBlock_, records_.recordCount());
        for (std::int64_t from = begin; from < end; from += perRead) {
          const std::int64_t wanted = std::min(perRead, end - from);
          const std::int64_t records = records_.readRecords(from, wanted, bytes);
          for (std::int64_t i = 0; i < records; ++i) {
            render(from + i, RecordBytes(bytes.data() + static_cast<std::size_t>(i) * recordSize, recordSize), out);
          }
          if (records < wanted) {
            cut = true;
            break;
          }
        }
      } catch (...) {
        error = std::current_exception();
      }
      {
        std::unique_lock lock(mutex_);
        ++waiting_;
        turn_.wait(lock, [&] { return failed_ || written_ == number; });
        --waiting_;
        if (failed_) return;
        // After a block the file ended in, the list has ended: what a
        // later block read (of the file grown again since), or failed to
        // read, is no part of it.
        ended = ended_;
        if (ended) {
          out.clear();
          error = nullptr;
        }
      }
      // This block's turn: the blocks before it are written, and no other
      // thread writes until it is done.
      if (!error) {
        try {
          if (renderer.turn) renderer.turn(!ended);
          write_(out);
        } catch (...) {
          error = std::current_exception();
        }
      }
      bool wake = false;
      {
        const std::lock_guard lock(mutex_);
        if (error) {
          failed_ = true;
          error_ = error;
        } else {
          ++written_;
          ended_ = ended_ || cut;
        }
        wake = waiting_ > 0;
      }
      if (wake) turn_.notify_all();
      if (error) return;
    }
  }

  // What stopped the blocks, after every thread is done.
  std::exception_ptr error() const { return error_; }

 private:
  const RecordStream& records_;
  std::int64_t first_;
  std::int64_t perBlock_;
  std::size_t rowBytes_;
  const std::function<void(std::string_view bytes)>& write_;
  std::int64_t blocks_ = 0;

  std::mutex mutex_;
  std::condition_variable turn_;  // a block was written, or one failed
  std::int64_t next_ = 0;         // the next block to take
  std::int64_t written_ = 0;      // blocks written
  unsigned waiting_ = 0;          // threads waiting for their turn
  bool failed_ = false;
  bool ended_ = false;  // a block found the file shorter than counted
  std::exception_ptr error_;
};

}  // namespace

bool rendersInParallel(const RowSharing& sharing, std::int64_t records, std::size_t recordSize) {
  return sharing.threads >= 2 && records >= 2 * recordsIn(sharing.blockBytes, recordSize);
}

void renderRecords(const RecordStream& records, std::int64_t first, const RowSharing& sharing,
                   std::size_t rowBytesGuess, const std::function<RowRenderer()>& makeRenderer,
                   const std::function<void(std::string_view bytes)>& write) {
  renderRecordBlocks(
      records, first, sharing, rowBytesGuess, [&] { return BlockRenderer{.row = makeRenderer(), .turn = {}}; }, write);
}

void renderRecordBlocks(const RecordStream& records, std::int64_t first, const RowSharing& sharing,
                        std::size_t rowBytesGuess, const std::function<BlockRenderer()>& makeRenderer,
                        const std::function<void(std::string_view bytes)>& write) {
  const std::int64_t perBlock =
      std::min(recordsIn(sharing.blockBytes, records.recordBytes()), recordsIn(sharing.blockRowBytes, rowBytesGuess));
  const std::size_t rowBytes = static_cast<std::size_t>(perBlock) * rowBytesGuess;
  Blocks blocks(records, std::max<std::int64_t>(first, 0), perBlock, rowBytes, write);
  // Threads enough for a few blocks each: a thread that renders only one
  // or two costs more to start than it saves (on 100,000 users, 12
  // blocks, 15 threads were slower than one). The calling thread is one
  // of them.
  const std::int64_t wanted = std::min(blocks.count(), std::max<std::int64_t>(2, blocks.count() / kBlocksPerThread));
  const auto threads = static_cast<unsigned>(std::clamp<std::int64_t>(wanted, 1, std::max(1u, sharing.threads)));
  // Made here, on the calling thread: making one need not be safe to do on
  // several threads at once.
  std::vector<BlockRenderer> renderers;
  renderers.reserve(threads);
  for (unsigned i = 0; i < threads; ++i) renderers.push_back(makeRenderer());

  std::vector<std::thread> helpers;
  helpers.reserve(threads - 1);
  try {
    for (unsigned i = 1; i < threads; ++i)
      helpers.emplace_back([&blocks, &render = renderers[i]] { blocks.work(render); });
  } catch (...) {
    // A thread the system would not start: those started and this one do
    // the work.
  }
  blocks.work(renderers[0]);
  for (std::thread& helper : helpers) helper.join();
  if (const std::exception_ptr error = blocks.error()) std::rethrow_exception(error);
}

}  // namespace webtally
