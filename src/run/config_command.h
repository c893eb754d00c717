#pragma once

#include "run/run_context.h"

namespace webtally {

// The "config" command: runs the settings editor full-screen on the loaded
// settings, writes "webtally.cfg" on Yes ("settings saved.") or leaves it
// on No ("settings not saved."), and ends the run (it never returns).
// Needs a terminal of at least 80 by 24; without one it ends with
// a fatal error before anything is drawn. An interruption ends the run with
// the terminal given back and the file untouched.
[[noreturn]] void runConfigCommand(RunContext& ctx);

}  // namespace webtally
