#pragma once

#include <functional>
#include <string>
#include <vector>

#include "base/problem.h"
#include "base/process_exit.h"
#include "run/run_context.h"
#include "terminal/console.h"

namespace webtally {

// Runs the program for the command-line arguments (without the program
// name): writes the banner, loads the settings and the system record, and
// carries out the command word. Gives how the run ended, its failure
// unreported (see reportEnd); a failure thrown where it happens (an I/O
// failure, an interrupted editor) is caught and given back the same way.
RunEnd runWebtally(const std::vector<std::string>& args, Services services);

// Writes the failure the run ended with, if any, and gives its status.
int reportEnd(Console& console, const RunEnd& end, bool atLineStart = true);

// The whole run as the process sees it: runWebtally, then the report of how
// it ended, then `finishConsole` (which gives the console back), and the
// exit status. An unforeseen exception ends like a fatal error, with its
// text. When the console itself fails, a run that was ending in failure
// keeps its own status (a hangup stays a hangup), and one that was going to
// succeed ends with the console's failure instead; the console's failure,
// and before it the run's own report that could not be shown, then go to
// `errorConsole` (standard error) when there is one, each on a line of its
// own after "webtally: ".
int runAndReport(const std::vector<std::string>& args, Services services, const std::function<void()>& finishConsole,
                 Console* errorConsole = nullptr);

}  // namespace webtally
