/*
 * Checks what a console sends to its descriptor, and when it sends it, by writing to real files
 * and a pipe instead of a terminal. A scratch file takes the console's output and is read back
 * between calls, so buffered bytes can be told from written ones. The failure case hands the
 * console a descriptor that cannot be written, to follow an error through flush and then through
 * the destructor.
 */
#include <cstdio>
#include <stdexcept>
#include <string>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "base/process_exit.h"
#include "platform/terminal_console.h"

namespace webtally {
namespace {

// A scratch file whose descriptor stands in for standard output.
class ScratchFile {
 public:
  ScratchFile() {
    // mkstemp overwrites the X's in place, so the name has to be a writable array. The file stays
    // usable through fd_ once its name is unlinked, and its space is freed at the close.
    char name[] = "/tmp/webtally_console_XXXXXX";
    fd_ = ::mkstemp(name);
    if (fd_ < 0) throw std::runtime_error("mkstemp failed");
    ::unlink(name);
  }
  ~ScratchFile() { ::close(fd_); }
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;

  int fd() const { return fd_; }
  std::string contents() const {
    std::string out;
    char buf[4096];
    off_t at = 0;
    for (;;) {
      // pread leaves the descriptor's own offset alone, so the console's next write still lands
      // after its last one and contents() can be called between flushes.
      const ssize_t n = ::pread(fd_, buf, sizeof buf, at);
      if (n <= 0) break;
      out.append(buf, static_cast<std::size_t>(n));
      at += n;
    }
    return out;
  }

 private:
  int fd_ = -1;
};

TEST(TerminalConsole, WritesNothingUntilFlushed) {
  ScratchFile file;
  TerminalConsole console(file.fd(), true);
  console.setForeground(14);
  console.putChar(0xDA);
  console.lineEnd();
  EXPECT_EQ(file.contents(), "");
  console.flush();
  EXPECT_EQ(file.contents(), "\x1b[93m\u250C\n");
  console.finish();
  EXPECT_EQ(file.contents(), "\x1b[93m\u250C\n\x1b[0m");
}

TEST(TerminalConsole, FlushesOnItsOwnWhenTheBufferGrowsLarge) {
  ScratchFile file;
  TerminalConsole console(file.fd(), false);
  const std::size_t count = 200 * 1024;
  for (std::size_t i = 0; i < count; ++i) console.putChar('x');
  const std::size_t beforeFlush = file.contents().size();
  EXPECT_GT(beforeFlush, 0u);
  // Fewer bytes than were put means the tail was still in the buffer: the console writes in
  // blocks, neither one character at a time nor all at the end.
  EXPECT_LT(beforeFlush, count);
  console.flush();
  EXPECT_EQ(file.contents(), std::string(count, 'x'));
}

TEST(TerminalConsole, DestructorResetsColoursAndFlushes) {
  ScratchFile file;
  {
    TerminalConsole console(file.fd(), true);
    console.setForeground(12);
    console.putChar('!');
  }
  // Read after the inner scope closes, since the reset and the write come from the destructor.
  EXPECT_EQ(file.contents(), "\x1b[91m!\x1b[0m");
}

TEST(TerminalConsole, FailedWriteEndsWithWriteErrorReport) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  {
    // The read end of a pipe refuses writes (EBADF).
    TerminalConsole console(ends[0], false);
    console.putChar('x');
    try {
      console.flush();
      ADD_FAILURE() << "flush did not throw";
    } catch (const ProcessExit& e) {
      EXPECT_EQ(e.status(), dos_error::writeError);
      const std::string prefix = "Runtime error 101 at write of standard output (";
      EXPECT_EQ(e.text().substr(0, prefix.size()), prefix);
      EXPECT_EQ(e.text().substr(e.text().size() - 2), ").");
      // Longer than the prefix and the closing ")." together, so some reason stands between the
      // parentheses; its wording is left open.
      EXPECT_GT(e.text().size(), prefix.size() + 2);
    }
    // Leaves a byte in the buffer, so that the destructor has something to write and fails again.
    console.putChar('y');
  }  // the destructor's failing flush must not throw
  ::close(ends[0]);
  ::close(ends[1]);
}

TEST(TerminalConsole, IsTerminalIsFalseForAFile) {
  ScratchFile file;
  EXPECT_FALSE(isTerminal(file.fd()));
}

}  // namespace
}  // namespace webtally
