#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/problem.h"
#include "pages/page_input.h"
#include "platform/file_system.h"

namespace webtally {

// The one way a file of the run is written (a page, a feed file, the kept
// callers): its bytes are collected and handed to a temporary file beside
// it in large blocks, and only the complete file is flushed and put in
// place of the old one, which is left as it is where it holds the same
// bytes (see OutputFile::commit). A replaced file whose owner or group
// could not be kept is warned of on input.problemConsole().
class OutputWriter {
 public:
  // Begins the file `name`; its warnings name it `shownName` where that is
  // given. Throws the I/O failure report where it cannot be begun.
  OutputWriter(const PageInput& input, std::string name, std::string shownName = {});

  // Where bytes are appended; maybeFlush hands them on once there are many.
  std::string& buffer() { return buffer_; }
  void maybeFlush() {
    if (buffer_.size() >= kFlushBytes) flush();
  }
  // Hands `bytes` on after what the buffer holds, without copying them.
  void write(std::string_view bytes);
  // Hands on what is left and puts the file in place.
  void commit();
  // The same, giving the owner or group the replaced file could not keep
  // (OutputFile::ownershipLost) for the caller to warn of, instead of
  // warning of it.
  [[nodiscard]] std::optional<std::string> commitUnwarned();

  // The name the file's warnings give it.
  const std::string& shownName() const { return shownName_; }

  // Large enough that writing costs few system calls, small enough to keep
  // the program's memory flat whatever the size of the file.
  static constexpr std::size_t kFlushBytes = 1 << 20;

 private:
  void flush();

  const PageInput& input_;
  std::string name_;
  std::string shownName_;
  std::unique_ptr<OutputFile> file_;
  std::string buffer_;
};

// The checks made before the output file `name` is written, the same for a
// run and for "webtally check": it must not be one of the files the run
// reads (`inputs`), and the file system must be able to begin and then
// rename its new file (its directory there, no directory in its place, a
// file can be made beside it, the old one may be replaced). Writes nothing
// (a temporary file is made and removed); gives what would stop the write.
[[nodiscard]] std::optional<Failure> checkBeforeWriting(FileSystem& fs, const std::string& name,
                                                        const std::vector<std::string>& inputs);

}  // namespace webtally
