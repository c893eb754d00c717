#include <windows.h>

#include "platform/process.h"
#include "platform/temp_file_guard_win32.h"

namespace webtally {

void prepareProcess() {
  // A drive without a disk or a share that is gone fails the call with an
  // error the report shows, instead of a message box nobody may be there
  // to answer (a run started by the task scheduler).
  ::SetErrorMode(::GetErrorMode() | SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  installTempFileCleanup();
}

}  // namespace webtally
