#pragma once

#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/process_exit.h"
#include "run/run_context.h"

namespace webtally {

// Runs the program for the command-line arguments (without the program
// name): writes the banner, loads the settings and the system record, and
// carries out the command word. Returns normally after the pages were
// built; every other end is a thrown ProcessExit.
void runWebtally(const std::vector<std::string>& args, Services services);

// Writes what a ProcessExit carries to the console and gives its status.
// The I/O failure report goes on a line of its own: when the cursor is not
// at the start of a line (`atLineStart` false), a line end comes first.
int reportExit(Console& console, const ProcessExit& exit, bool atLineStart = true);

}  // namespace webtally
