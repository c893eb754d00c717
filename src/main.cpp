#include <string>
#include <vector>

#include "console/colour_policy.h"
#include "platform/clock_posix.h"
#include "platform/environment_posix.h"
#include "platform/file_system_posix.h"
#include "platform/full_screen_posix.h"
#include "platform/process.h"
#include "platform/terminal_console_posix.h"
#include "run/run_sequence.h"

int main(int argc, char** argv) {
  using namespace webtally;
  prepareProcess();
  ProcessEnvironment env;
  SystemClock clock;
  PosixFileSystem fs(env);
  auto terminal = makeStdoutConsole(colourWanted(stdoutIsTerminal(), env));
  auto errors = makeStderrConsole(colourWanted(stderrIsTerminal(), env));
  PosixFullScreen fullScreen(*terminal, fullScreenColourWanted(env));
  return runAndReport(
      std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc),
      Services{*terminal, fs, env, clock, fullScreen, errors.get()},
      [&] {
        terminal->finish();
        errors->finish();
      },
      errors.get());
}
