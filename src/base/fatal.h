#pragma once

#include <string>

#include "base/process_exit.h"

namespace webtally {

// Ends the run with a message in light red, a grey blank and an empty line,
// and exit status 255.
[[noreturn]] inline void fatalError(const std::string& message) {
  throw ProcessExit(255, "`@" + message + "`7 ", 2, ProcessExit::Style::coloured);
}

// Ends the run with status 0, leaving the console in light grey.
[[noreturn]] inline void quietExit() { throw ProcessExit(0, "`7 ", 0, ProcessExit::Style::coloured); }

}  // namespace webtally
