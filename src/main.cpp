/*
 * Sets up the process, makes the real consoles, file system, clock and environment, and passes
 * them to runAndReport, whose result becomes the exit status.
 */
#include <string>
#include <vector>

#include "colour/colour_policy.h"
#include "platform/file_watcher.h"
#include "platform/host_file_system.h"
#include "platform/process.h"
#include "platform/process_environment.h"
#include "platform/system_clock.h"
#include "platform/terminal_console.h"
#include "platform/terminal_full_screen.h"
#include "run/run_sequence.h"

int main(int argc, char** argv) {
  using namespace webtally;
  prepareProcess();
  // Declared first, as fs and the colour choices take it; locals are destroyed in reverse order,
  // so it also outlives fs.
  ProcessEnvironment env;
  SystemClock clock;
  HostFileSystem fs(env);
  auto terminal = makeStdoutConsole(colourWanted(stdoutIsTerminal(), env));
  auto errors = makeStderrConsole(colourWanted(stderrIsTerminal(), env));
  TerminalFullScreen fullScreen(*terminal, fullScreenColourWanted(env));
  return runAndReport(
      commandLineArguments(argc, argv),
      Services{*terminal, fs, env, clock, fullScreen, errors.get(), enterDirectory, openFileWatcher},
      [&] {
        terminal->finish();
        errors->finish();
      },
      errors.get());
}
