#pragma once

#include "base/problem.h"
#include "run/run_context.h"

namespace webtally {

// The "config" command: runs the settings editor full-screen on the loaded
// settings, writes "webtally.cfg" on Yes ("settings saved.") or leaves it
// on No ("settings not saved."), and gives the end of the run. Needs a
// terminal of at least 80 by 24; without one it fails before anything is
// drawn. An interruption ends the run with the terminal given back and the
// file untouched (thrown by the editor, see editSettings).
RunEnd runConfigCommand(RunContext& ctx);

}  // namespace webtally
