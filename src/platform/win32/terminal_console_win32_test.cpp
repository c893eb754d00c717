#include <stdexcept>
#include <string>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <io.h>
#include <windows.h>

#include "base/process_exit.h"
#include "platform/terminal_console.h"

namespace webtally {
namespace {

// A C runtime descriptor for a handle; closing it closes the handle.
int descriptorFor(HANDLE handle) {
  const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_BINARY);
  if (fd < 0) throw std::runtime_error("_open_osfhandle failed");
  return fd;
}

// A scratch file, removed when closed, whose descriptor stands in for
// standard output.
class ScratchFile {
 public:
  ScratchFile() {
    wchar_t directory[MAX_PATH];
    wchar_t name[MAX_PATH];
    if (::GetTempPathW(MAX_PATH, directory) == 0 || ::GetTempFileNameW(directory, L"wtc", 0, name) == 0) {
      throw std::runtime_error("no temporary file name");
    }
    handle_ = ::CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (handle_ == INVALID_HANDLE_VALUE) throw std::runtime_error("CreateFileW failed");
    fd_ = descriptorFor(handle_);
  }
  ~ScratchFile() { ::_close(fd_); }
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;

  int fd() const { return fd_; }
  // Everything written so far; the file position ends at the end, where
  // the next write goes anyway.
  std::string contents() const {
    std::string out;
    char buf[4096];
    for (;;) {
      OVERLAPPED at{};
      at.Offset = static_cast<DWORD>(out.size());
      DWORD n = 0;
      if (!::ReadFile(handle_, buf, sizeof buf, &n, &at) || n == 0) break;
      out.append(buf, n);
    }
    return out;
  }

 private:
  HANDLE handle_ = INVALID_HANDLE_VALUE;
  int fd_ = -1;
};

class Pipe {
 public:
  Pipe() {
    if (!::CreatePipe(&read_, &write_, nullptr, 0)) throw std::runtime_error("CreatePipe failed");
  }
  ~Pipe() {
    closeReadEnd();
    if (write_ != nullptr) ::CloseHandle(write_);
  }
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;

  // A descriptor for the write end, which it then owns.
  int takeWriteDescriptor() {
    const int fd = descriptorFor(write_);
    write_ = nullptr;
    return fd;
  }
  HANDLE writeHandle() const { return write_; }
  void closeReadEnd() {
    if (read_ != nullptr) ::CloseHandle(read_);
    read_ = nullptr;
  }
  std::string readSome() {
    char buf[4096];
    DWORD n = 0;
    if (!::ReadFile(read_, buf, sizeof buf, &n, nullptr)) return {};
    return std::string(buf, n);
  }

 private:
  HANDLE read_ = nullptr;
  HANDLE write_ = nullptr;
};

// Runs `write` and expects the write failure report naming `what`.
template <typename Write>
void expectWriteFailure(Write write, const std::string& what) {
  try {
    write();
    ADD_FAILURE() << "no write failure";
  } catch (const ProcessExit& e) {
    EXPECT_EQ(e.status(), dos_error::writeError);
    const std::string prefix = "Runtime error 101 at write of " + what + " (";
    EXPECT_EQ(e.text().substr(0, prefix.size()), prefix) << e.text();
    EXPECT_EQ(e.text().substr(e.text().size() - 2), ").");
    EXPECT_GT(e.text().size(), prefix.size() + 2);
  }
}

TEST(TerminalConsoleWin32, WritesTheBytesUnchangedToAFile) {
  ScratchFile file;
  TerminalConsole console(file.fd(), true);
  console.setForeground(14);
  console.putChar(0xDA);
  console.lineEnd();
  console.putChar('x');
  EXPECT_EQ(file.contents(), "");
  console.flush();
  // UTF-8 and a bare LF, as on every other system.
  EXPECT_EQ(file.contents(), "\x1b[93m\u250C\nx");
  console.finish();
  EXPECT_EQ(file.contents(), "\x1b[93m\u250C\nx\x1b[0m");
}

TEST(TerminalConsoleWin32, FlushesOnItsOwnWhenTheBufferGrowsLarge) {
  ScratchFile file;
  TerminalConsole console(file.fd(), false);
  const std::size_t count = 200 * 1024;
  for (std::size_t i = 0; i < count; ++i) console.putChar('x');
  const std::size_t beforeFlush = file.contents().size();
  EXPECT_GT(beforeFlush, 0u);
  EXPECT_LT(beforeFlush, count);
  console.flush();
  EXPECT_EQ(file.contents(), std::string(count, 'x'));
}

TEST(TerminalConsoleWin32, DestructorResetsColoursAndFlushes) {
  ScratchFile file;
  {
    TerminalConsole console(file.fd(), true);
    console.setForeground(12);
    console.putChar('!');
  }
  EXPECT_EQ(file.contents(), "\x1b[91m!\x1b[0m");
}

TEST(TerminalConsoleWin32, WritesLineEndsUnchangedToAPipe) {
  Pipe pipe;
  const int fd = pipe.takeWriteDescriptor();
  {
    TerminalConsole console(fd, false);
    console.putChar('a');
    console.lineEnd();
    console.putChar('b');
    console.flush();
    EXPECT_EQ(pipe.readSome(), "a\nb");
  }
  ::_close(fd);
}

TEST(TerminalConsoleWin32, APipeNobodyReadsIsAWriteFailure) {
  Pipe pipe;
  const int fd = pipe.takeWriteDescriptor();
  pipe.closeReadEnd();
  {
    TerminalConsole console(fd, false);
    console.putChar('x');
    expectWriteFailure([&] { console.flush(); }, "standard output");
    console.putChar('y');
  }  // the destructor's failing flush must not throw
  ::_close(fd);
}

TEST(TerminalConsoleWin32, StandardErrorIsTheProcessStandardErrorHandle) {
  // Descriptor 2 is the handle Windows keeps as standard error, which is
  // pointed at a pipe nobody reads for the test.
  Pipe pipe;
  pipe.closeReadEnd();
  const HANDLE saved = ::GetStdHandle(STD_ERROR_HANDLE);
  ASSERT_TRUE(::SetStdHandle(STD_ERROR_HANDLE, pipe.writeHandle()));
  {
    auto console = makeStderrConsole(false);
    console->putChar('x');
    expectWriteFailure([&] { console->flush(); }, "standard error");
  }
  ::SetStdHandle(STD_ERROR_HANDLE, saved);
}

TEST(TerminalConsoleWin32, FilesPipesAndNulAreNoTerminals) {
  ScratchFile file;
  EXPECT_FALSE(isTerminal(file.fd()));
  Pipe pipe;
  const int pipeFd = pipe.takeWriteDescriptor();
  EXPECT_FALSE(isTerminal(pipeFd));
  ::_close(pipeFd);
  // The C runtime's _isatty says yes to NUL; output sent there is no
  // console's.
  const HANDLE nul = ::CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                   FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(nul, INVALID_HANDLE_VALUE);
  const int nulFd = descriptorFor(nul);
  EXPECT_FALSE(isTerminal(nulFd));
  ::_close(nulFd);
}

}  // namespace
}  // namespace webtally
