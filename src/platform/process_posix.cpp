#include <signal.h>

#include "platform/process.h"

namespace webtally {

void prepareProcess() {
  // The signal's default action ends the process before the failed write
  // returns, so neither the report nor the removal of the temporary page
  // could happen; ignored, the write returns EFBIG, a write error.
  ::signal(SIGXFSZ, SIG_IGN);
}

}  // namespace webtally
