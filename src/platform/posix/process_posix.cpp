#include <signal.h>
#include <unistd.h>

#include "platform/posix/temp_file_guard_posix.h"
#include "platform/process.h"

namespace webtally {

void prepareProcess() {
  // The signal's default action ends the process before the failed write
  // returns, so neither the report nor the removal of the temporary page
  // could happen; ignored, the write returns EFBIG, a write error.
  ::signal(SIGXFSZ, SIG_IGN);
  // The same for a standard output whose reader has gone (webtally all |
  // head): ignored, the write returns EPIPE, and the run ends with the
  // write error's status and its report on standard error.
  ::signal(SIGPIPE, SIG_IGN);
  installTempFileCleanup();
}

void settleOnNextReplace() { holdEndingSignalsAfterNextRename(); }

std::vector<std::string> commandLineArguments(int argc, char** argv) {
  return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

bool enterDirectory(const std::string& directory) { return ::chdir(directory.c_str()) == 0; }

}  // namespace webtally
