/*
 * Splits a byte source into lines through one buffer, where position_ marks the next byte to take
 * and filled_ the end of the valid ones. When the two meet, the next block is read over the old
 * one. Reading a line and testing for the end share this state, so both may trigger a read.
 */
#include "base/dos_line_reader.h"

#include <algorithm>

namespace webtally {
namespace {
constexpr std::uint8_t kCarriageReturn = 13;
constexpr std::uint8_t kLineFeed = 10;
constexpr std::uint8_t kCtrlZ = 26;
}  // namespace

bool DosLineReader::refill() {
  if (endOfFile_) return false;
  filled_ = file_.readAt(fileOffset_, buffer_);
  fileOffset_ += filled_;
  position_ = 0;
  if (filled_ == 0) endOfFile_ = true;
  return filled_ != 0;
}

int DosLineReader::peek() {
  if (position_ == filled_ && !refill()) return -1;
  return buffer_[position_];
}

void DosLineReader::readLine(std::string& line) {
  line.clear();
  for (;;) {
    if (position_ == filled_ && !refill()) return;
    // Copy the run up to the next line end or Ctrl-Z in one go.
    const auto begin = buffer_.begin() + static_cast<std::ptrdiff_t>(position_);
    const auto end = buffer_.begin() + static_cast<std::ptrdiff_t>(filled_);
    const auto stop = std::find_if(begin, end, [](std::uint8_t c) { return c == kCarriageReturn || c == kCtrlZ; });
    line.append(begin, stop);
    position_ = static_cast<std::size_t>(stop - buffer_.begin());
    // The block ran out before a line end, so the next pass refills and appends to the same line.
    if (stop == end) continue;
    if (*stop == kCtrlZ) return;  // left in place: it ends the file
    ++position_;
    // This may refill the buffer when the carriage return was its last byte; at the end of the
    // file the -1 matches no line feed.
    if (peek() == kLineFeed) ++position_;
    return;
  }
}

bool DosLineReader::atEnd() {
  const int next = peek();
  return next < 0 || next == kCtrlZ;
}

std::vector<std::string> DosLineReader::readAll(ByteSource& file) {
  DosLineReader reader(file);
  std::vector<std::string> lines;
  std::string line;
  do {
    reader.readLine(line);
    lines.push_back(line);
  } while (!reader.atEnd());
  return lines;
}

}  // namespace webtally
