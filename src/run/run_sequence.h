#pragma once

#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/environment.h"
#include "platform/file_system.h"
#include "platform/process_exit.h"

namespace webtally {

// The services a run needs from its surroundings.
struct Services {
  Console& console;
  FileSystem& fs;
  const Environment& env;
  const Clock& clock;
};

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
