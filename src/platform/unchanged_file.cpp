#include "platform/unchanged_file.h"

#include <algorithm>
#include <cstring>

namespace webtally {

void UnchangedFileCheck::next(std::string_view bytes) {
  // The old file is read a block at a time, whatever the writes' sizes.
  constexpr std::size_t kBlock = 64 << 10;
  while (stillSame() && !bytes.empty()) {
    const std::size_t want = std::min(bytes.size(), kBlock);
    block_.resize(kBlock);
    if (!readOld_(std::span<char>(block_.data(), want), compared_) ||
        std::memcmp(block_.data(), bytes.data(), want) != 0) {
      drop();
    }
    compared_ += want;
    bytes.remove_prefix(want);
  }
}

void UnchangedFileCheck::drop() {
  readOld_ = nullptr;
  block_ = {};
}

}  // namespace webtally
