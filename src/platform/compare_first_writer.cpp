#include "platform/compare_first_writer.h"

#include <algorithm>
#include <vector>

#include "base/console_text.h"
#include "base/process_exit.h"

namespace webtally {

CompareFirstWriter::CompareFirstWriter(ReplacementFiles& files, std::optional<std::uint64_t> oldSize, std::string name)
    : files_(files),
      oldSize_(oldSize),
      name_(std::move(name)),
      check_(oldSize ? UnchangedFileCheck::ReadOld(
                           [this](std::span<char> into, std::uint64_t at) { return readToCompare(into, at); })
                     : nullptr),
      comparing_(check_.stillSame()) {}

bool CompareFirstWriter::readToCompare(std::span<char> into, std::uint64_t at) {
  // A read that fails while comparing is only a doubt: the file is then
  // written, and the copy of the prefix reads again and reports what
  // fails.
  try {
    return files_.readOld(into, at);
  } catch (const ProcessExit&) {
    return false;
  }
}

void CompareFirstWriter::write(std::string_view bytes) {
  if (comparing_) {
    const std::uint64_t before = compared_;
    compared_ += bytes.size();
    check_.next(bytes);
    if (check_.stillSame()) return;
    // Everything before these bytes was compared equal, so it comes from
    // the old file; these bytes themselves are written whole, wherever in
    // them the difference is.
    comparing_ = false;
    copyPrefix(before);
    files_.releaseOld();
  }
  files_.writeNew(bytes);
}

bool CompareFirstWriter::finish() {
  if (!comparing_) return false;
  comparing_ = false;
  if (check_.wholeFile(*oldSize_)) {
    // The bytes compared were the old file's only if nothing wrote it
    // meanwhile; nothing of the new file was kept to publish instead.
    if (!files_.oldAsOpened()) failChanged();
    return true;
  }
  // The new file is a shorter prefix of the old one.
  copyPrefix(compared_);
  files_.releaseOld();
  return false;
}

void CompareFirstWriter::writeOut() { copyPrefix(compared_); }

void CompareFirstWriter::copyPrefix(std::uint64_t length) {
  if (length == 0) return;
  std::uint64_t done = files_.copyOldInKernel(0, length);
  if (done < length) {
    constexpr std::uint64_t kBlock = 256 << 10;
    std::vector<char> block(static_cast<std::size_t>(std::min(length - done, kBlock)));
    while (done < length) {
      const std::span<char> into(block.data(),
                                 static_cast<std::size_t>(std::min<std::uint64_t>(length - done, kBlock)));
      // An old file that ends before the bytes compared was cut short.
      if (!files_.readOld(into, done)) failChanged();
      files_.writeNew(std::string_view(into.data(), into.size()));
      done += into.size();
    }
  }
  // Checked once the copy is made: a write in place before or during it
  // shows in the old file's size or time.
  if (!files_.oldAsOpened()) failChanged();
}

void CompareFirstWriter::failChanged() const {
  throw ioFailure(dos_error::writeError,
                  "write of " + name_ + " (the file there was changed while the new one was compared with it)")
      .withHint(ConsoleText("`7it is left as it is; run again once nothing else writes it"));
}

}  // namespace webtally
