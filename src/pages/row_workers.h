#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "bbsdata/byte_fields.h"
#include "bbsdata/record_stream.h"

namespace webtally {

// Renders one record's rows: appends to `out` what the page shows for the
// record at `index` (nothing for a record it does not list). Each worker
// thread has its own, so it may keep state from record to record.
using RowRenderer = std::function<void(std::int64_t index, RecordBytes record, std::string& out)>;

// A worker thread's renderer that also adds up something of its block
// besides the rows (a count, the best users so far): `turn` is called at
// each block's turn, by the thread that rendered it, once every block
// before it is written and right before its rows are, with `listed` false
// for a block that is no part of the list (the file ended in a block before
// it). The blocks' turns come in the records' order, one at a time; what
// `turn` throws fails the list as a failed write does.
struct BlockRenderer {
  RowRenderer row;
  std::function<void(bool listed)> turn;
};

// How the rows of one page are shared out.
struct RowSharing {
  // Threads that render rows, the calling one included; below 2 every row
  // is rendered by the calling thread in turn.
  unsigned threads = 1;
  // A block's most bytes of records (at least one record) and of rows (as
  // the rows are guessed to be: at least one record too): each block is
  // read, rendered into a buffer of its own and written whole. Large
  // enough that a write costs little beside its bytes (a write of a few
  // hundred kilobytes was measured to cost twice what one of a megabyte
  // costs per byte), small enough to keep a block per thread in memory.
  std::size_t blockBytes = 2 << 20;
  std::size_t blockRowBytes = 1 << 20;
};

// Whether renderRecords would render `records` records of `recordSize`
// bytes on several threads: there are two threads or more, and records
// for two blocks of blockBytes or more.
bool rendersInParallel(const RowSharing& sharing, std::int64_t records, std::size_t recordSize);

// Renders records first to records.recordCount() - 1, whose rows are
// guessed to take `rowBytesGuess` bytes a record, and hands their
// bytes to `write` in the records' order, as one thread rendering them in
// turn would make them. `sharing.threads` threads, the calling one among
// them, each with the renderer makeRenderer() gives it, take blocks in
// turn, read and render each into a buffer of their own and call `write`
// with it once every block before it is written: `write` is called by one
// thread at a time, not always the same one. In memory: a block of
// records and its rows per thread. A read or write that fails, or a
// renderer that throws, stops the threads and throws its failure, from
// the first block in order that failed, nothing written from that block
// on. A file found shorter than it was counted ends the list at the first
// record gone, as it ends for RecordStream::record.
void renderRecords(const RecordStream& records, std::int64_t first, const RowSharing& sharing,
                   std::size_t rowBytesGuess, const std::function<RowRenderer()>& makeRenderer,
                   const std::function<void(std::string_view bytes)>& write);

// The same, each renderer told of its block's turn (see BlockRenderer).
void renderRecordBlocks(const RecordStream& records, std::int64_t first, const RowSharing& sharing,
                        std::size_t rowBytesGuess, const std::function<BlockRenderer()>& makeRenderer,
                        const std::function<void(std::string_view bytes)>& write);

}  // namespace webtally
