#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

namespace webtally {

// Tells, as a file is written, whether it comes out byte for byte as the
// regular file it is to replace. Both systems leave such a file as it is
// (its inode or file ID, its times, its blocks), so that whatever watches
// the directory (a web cache, rsync) sees no change. Each block written is
// compared with the old file's bytes at the same place as it goes, so no
// second copy of a big page is kept. Any doubt (no old file, a read that
// fails, a difference) ends the comparison, and the file is replaced.
class UnchangedFileCheck {
 public:
  // Reads exactly `into.size()` bytes of the old file from offset `at`;
  // false when it cannot (a failure, or the file ends first).
  using ReadOld = std::function<bool(std::span<char> into, std::uint64_t at)>;

  // With no `readOld` there is no old file, and nothing written is the same.
  explicit UnchangedFileCheck(ReadOld readOld) : readOld_(std::move(readOld)) {}

  // Whether the bytes so far are the old file's first bytes.
  bool stillSame() const { return static_cast<bool>(readOld_); }

  // Compares the next bytes written.
  void next(std::string_view bytes);

  // Whether the bytes written were the whole old file, of `oldSize` bytes.
  bool wholeFile(std::uint64_t oldSize) const { return stillSame() && oldSize == compared_; }

  // Ends the comparison: the file is to be replaced.
  void drop();

 private:
  ReadOld readOld_;
  std::uint64_t compared_ = 0;
  std::vector<char> block_;
};

}  // namespace webtally
