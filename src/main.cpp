#include <exception>
#include <string>
#include <vector>

#include "console/line_tracking_console.h"
#include "platform/posix_file_system.h"
#include "platform/posix_full_screen.h"
#include "platform/process_exit.h"
#include "platform/system_services.h"
#include "platform/terminal_console.h"
#include "run/fatal.h"
#include "run/run_sequence.h"

int main(int argc, char** argv) {
  using namespace webtally;
  ProcessEnvironment env;
  SystemClock clock;
  PosixFileSystem fs(env);
  auto terminal = makeStdoutConsole(env);
  LineTrackingConsole console(*terminal);
  PosixFullScreen fullScreen(*terminal, env);
  int status = 0;
  try {
    try {
      runWebtally(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc), Services{console, fs, env, clock, fullScreen});
    } catch (const ProcessExit& exit) {
      status = exit.status();
      status = reportExit(console, exit, console.atLineStart());
    } catch (const std::exception& e) {
      // Anything unforeseen (memory exhausted, ...) still ends like a fatal
      // error, with a message instead of an abort.
      try {
        fatalError(std::string("internal error: ") + e.what());
      } catch (const ProcessExit& exit) {
        status = exit.status();
        status = reportExit(console, exit, console.atLineStart());
      }
    }
    terminal->finish();
  } catch (const ProcessExit& exit) {
    // The console itself failed (standard output closed or full): nothing
    // more can be shown. A run that was ending in failure anyway keeps its
    // own status (a hangup stays a hangup); one that was going to succeed
    // must not report success.
    if (status == 0) status = exit.status();
  }
  return status;
}
