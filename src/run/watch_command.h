#pragma once

#include "base/problem.h"
#include "run/commands.h"

namespace webtally {

// The name of the watcher's own lock file, beside webtally.cfg: held for
// the watcher's life, so that a second watcher of the same settings
// refuses to start. Apart from the kept files' lock, which plain runs
// take too.
inline constexpr const char* kWatchLockName = "webtally-watch.lock";

// `webtally watch [--poll SECONDS]`: builds every page, the front page and
// the feed once, then watches the files they read and builds again what a
// change touches once the files are quiet, and what the date alone changes
// at midnight. One line per rebuild on the console; problems on the
// problem console, after which it goes on watching. Ends with status 0
// when asked to end (EndingSignalsWake), 255 when it cannot go on (another
// watcher holds the lock, the output directory gone for good), 2 for
// options it does not know.
RunEnd runWatch(const CommandCall& call);

}  // namespace webtally
