#pragma once

#include "platform/file_watcher.h"

namespace webtally {

// For the life of the object, the requests to end that a sysop or the
// system sends (SIGTERM, SIGINT and SIGHUP; on Windows Ctrl-C, Ctrl-Break
// and closing the console, logoff and shutdown) no longer end the process:
// they wake `watcher`, whose wait then reports woken, so that a watch ends
// between two rebuilds, with a rebuild under way finished and no temporary
// file left. The other ending signals still remove the temporary file and
// end the process (see prepareProcess). One at a time.
class EndingSignalsWake {
 public:
  explicit EndingSignalsWake(FileWatcher& watcher);
  ~EndingSignalsWake();
  EndingSignalsWake(const EndingSignalsWake&) = delete;
  EndingSignalsWake& operator=(const EndingSignalsWake&) = delete;
};

}  // namespace webtally
