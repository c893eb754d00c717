#include <cstdlib>

#include <fcntl.h>
#include <io.h>
#include <stdio.h>
#include <windows.h>
// shellapi.h uses the types of windows.h.
#include <shellapi.h>

#include "platform/process.h"
#include "platform/win32/temp_file_guard_win32.h"
#include "platform/win32/wide_text_win32.h"

namespace webtally {
namespace {

// The console's output code page before the process set it to UTF-8, put
// back at exit: the code page belongs to the console window, which outlives
// the process. Zero while nothing is to be put back.
UINT savedOutputCodePage = 0;

void restoreOutputCodePage() {
  if (savedOutputCodePage != 0) ::SetConsoleOutputCP(savedOutputCodePage);
}

}  // namespace

void prepareProcess() {
  // What the C runtime's streams carry (webtally-setup writes through them)
  // leaves as it is: LF line ends, as the Linux build writes, not CR LF.
  ::_setmode(::_fileno(stdout), _O_BINARY);
  ::_setmode(::_fileno(stderr), _O_BINARY);
  // Their text is UTF-8; a console shows it as such only in that code page.
  DWORD mode = 0;
  if (::GetConsoleMode(::GetStdHandle(STD_OUTPUT_HANDLE), &mode) ||
      ::GetConsoleMode(::GetStdHandle(STD_ERROR_HANDLE), &mode)) {
    const UINT before = ::GetConsoleOutputCP();
    if (before != CP_UTF8 && ::SetConsoleOutputCP(CP_UTF8)) {
      savedOutputCodePage = before;
      std::atexit(restoreOutputCodePage);
    }
  }
  // A drive without a disk or a share that is gone fails the call with an
  // error the report shows, instead of a message box nobody may be there
  // to answer (a run started by the task scheduler).
  ::SetErrorMode(::GetErrorMode() | SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  installTempFileCleanup();
}

void settleOnNextReplace() { holdConsoleEventsAfterNextMove(); }

std::vector<std::string> commandLineArguments(int argc, char** argv) {
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  int count = 0;
  LPWSTR* wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (wide == nullptr) return args;
  // The C runtime and CommandLineToArgvW split a few odd command lines
  // differently; then the runtime's split is the one to keep.
  if (count == argc) {
    for (int i = 1; i < count; ++i) args[static_cast<std::size_t>(i - 1)] = utf8FromWide(wide[i]);
  }
  ::LocalFree(wide);
  return args;
}

bool enterDirectory(const std::string& directory) {
  return ::SetCurrentDirectoryW(wideFromUtf8(directory).c_str()) != 0;
}

}  // namespace webtally
