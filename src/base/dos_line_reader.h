#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/byte_source.h"

namespace webtally {

// Reads a DOS text file line by line: a line ends at a carriage return, a
// line feed right after it belongs to that line end (a line feed anywhere
// else is an ordinary character), and a Ctrl-Z ends the file. Lines are
// read whole, however long.
//
// Use as: do { reader.readLine(line); ... } while (!reader.atEnd());
// so that an empty file still gives one empty line.
class DosLineReader {
 public:
  explicit DosLineReader(ByteSource& file) : file_(file) {}

  // Reads the next line, without its line end, into `line`.
  void readLine(std::string& line);
  // True when nothing follows: the end of the file or a Ctrl-Z.
  bool atEnd();

  // All lines of a file, by the same rules.
  static std::vector<std::string> readAll(ByteSource& file);

 private:
  // The next byte without taking it, or -1 at the end of the file.
  int peek();
  bool refill();

  ByteSource& file_;
  std::vector<std::uint8_t> buffer_ = std::vector<std::uint8_t>(1 << 16);
  std::size_t position_ = 0;
  std::size_t filled_ = 0;
  std::uint64_t fileOffset_ = 0;
  bool endOfFile_ = false;
};

}  // namespace webtally
