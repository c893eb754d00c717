#include "platform/win32/handle_io_win32.h"

#include <algorithm>
#include <cstdint>

#include <io.h>
#include <windows.h>

#include "base/process_exit.h"
#include "platform/win32/wide_text_win32.h"

namespace webtally {
namespace {

// Consoles before Windows 8 fail a WriteConsoleW of more than about 32K
// units for lack of memory, so longer text goes in pieces of this size,
// which still holds any frame of the settings editor in one write.
constexpr std::size_t kConsoleChunk = 16384;
// WriteFile takes a 32-bit length.
constexpr std::size_t kFileChunk = 1u << 30;

[[noreturn]] void writeFailure(const std::string& what, const std::string& reason) {
  throw ioFailure(dos_error::writeError, "write of " + what + " (" + reason + ")");
}

void writeAllToConsole(HANDLE console, std::string_view bytes, const std::string& what) {
  // The console gets whole characters: the callers hand over text that ends
  // at a character's end, and a piece never ends between the two units of
  // one character.
  const std::wstring text = wideFromUtf8(bytes);
  std::size_t done = 0;
  while (done < text.size()) {
    std::size_t piece = std::min(kConsoleChunk, text.size() - done);
    if (piece < text.size() - done && text[done + piece - 1] >= 0xD800 && text[done + piece - 1] <= 0xDBFF) --piece;
    DWORD written = 0;
    if (!::WriteConsoleW(console, text.data() + done, static_cast<DWORD>(piece), &written, nullptr)) {
      writeFailure(what, win32ErrorText(::GetLastError()));
    }
    if (written == 0) writeFailure(what, "nothing written");
    done += written;
  }
}

void writeAllToFile(HANDLE file, std::string_view bytes, const std::string& what) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const std::size_t piece = std::min(kFileChunk, bytes.size() - done);
    DWORD written = 0;
    // A pipe whose reader has gone fails here (ERROR_NO_DATA or
    // ERROR_BROKEN_PIPE); Windows has no signal for it to kill the process.
    if (!::WriteFile(file, bytes.data() + done, static_cast<DWORD>(piece), &written, nullptr)) {
      writeFailure(what, win32ErrorText(::GetLastError()));
    }
    if (written == 0) writeFailure(what, "nothing written");
    done += written;
  }
}

}  // namespace

void* handleOfDescriptor(int fd) {
  // The standard handles are asked of the system: a process started
  // without one has none, and the C runtime's lookup of a descriptor that
  // is not open would end the process instead of failing the write.
  switch (fd) {
    case 0:
      return ::GetStdHandle(STD_INPUT_HANDLE);
    case 1:
      return ::GetStdHandle(STD_OUTPUT_HANDLE);
    case 2:
      return ::GetStdHandle(STD_ERROR_HANDLE);
    default:
      return reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
  }
}

bool isConsoleHandle(void* handle) {
  DWORD mode = 0;
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && ::GetConsoleMode(handle, &mode) != 0;
}

void writeAllToHandle(void* handle, std::string_view bytes, const std::string& what) {
  if (bytes.empty()) return;
  if (isConsoleHandle(handle)) {
    writeAllToConsole(handle, bytes, what);
  } else {
    writeAllToFile(handle, bytes, what);
  }
}

}  // namespace webtally
