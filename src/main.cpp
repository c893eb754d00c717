#include <string>
#include <vector>

#include "platform/posix_file_system.h"
#include "platform/posix_full_screen.h"
#include "platform/system_services.h"
#include "platform/terminal_console.h"
#include "run/run_sequence.h"

int main(int argc, char** argv) {
  using namespace webtally;
  ProcessEnvironment env;
  SystemClock clock;
  PosixFileSystem fs(env);
  auto terminal = makeStdoutConsole(env);
  PosixFullScreen fullScreen(*terminal, env);
  return runAndReport(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc),
                      Services{*terminal, fs, env, clock, fullScreen}, [&] { terminal->finish(); });
}
