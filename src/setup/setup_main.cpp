// webtally-setup: writes a sample BBS, or a webtally.cfg for a real one.

#include <exception>
#include <iostream>
#include <string>
#include <variant>
#include <vector>

#include "base/process_exit.h"
#include "platform/host_file_system.h"
#include "platform/process.h"
#include "platform/process_environment.h"
#include "platform/system_clock.h"
#include "sample/sample_writer.h"
#include "setup/settings_setup.h"
#include "setup/setup_arguments.h"

namespace webtally {
namespace {

// Looks for existing files before writing anything, so a refusal leaves the directory as it was.
// The SetupError ends in run, which prints it and returns 1.
int writeSample(FileSystem& fs, const Clock& clock, const SampleRequest& request) {
  // A sysop may have made the sample's settings and templates their own
  // while trying it.
  if (const std::vector<std::string> present = sampleFilesPresent(fs, request.dir);
      !request.force && !present.empty()) {
    // Names just the first file found, though --force applies to all of them.
    throw SetupError(present.front() + " is there already; --force replaces it");
  }
  const SampleMoment moment = request.today ? fixedMoment(*request.today) : currentMoment(clock);
  writeSampleBbs(fs, request.dir, moment, request.sizes, request.settings, *request.layout);
  std::cout << "Sample BBS written to " << request.dir << '\n' << "Try it: cd " << request.dir << " && webtally all\n";
  return 0;
}

// Turns each outcome into an exit status: 0 for help or finished work, 1 after a caught exception.
int run(const std::vector<std::string>& args) {
  try {
    const SetupRequest request = parseSetupArguments(args);
    if (const auto* help = std::get_if<HelpRequest>(&request)) {
      std::cout << setupUsage(help->topic);
      return 0;
    }
    ProcessEnvironment env;
    HostFileSystem fs(env);
    if (const auto* sample = std::get_if<SampleRequest>(&request)) return writeSample(fs, SystemClock{}, *sample);
    // Help and sample have returned by now, so the variant can only hold a SettingsRequest.
    writeSetupSettings(fs, std::get<SettingsRequest>(request), std::cout);
    return 0;
  } catch (const ProcessExit& e) {
    std::cerr << "webtally-setup: " << e.text() << '\n';
  } catch (const std::exception& e) {
    std::cerr << "webtally-setup: " << e.what() << '\n';
  }
  return 1;
}

}  // namespace
}  // namespace webtally

int main(int argc, char** argv) {
  webtally::prepareProcess();
  // Skips the program name. With argc 0 there is none, and argv + 1 would lie beyond the end of
  // the range.
  const int status = webtally::run(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc));
  // Buffered output may fail only when it is flushed, so the stream is tested afterwards;
  // otherwise help sent to a full disk could still return 0.
  std::cout.flush();
  if (!std::cout) {
    std::cerr << "webtally-setup: cannot write to standard output\n";
    return 1;
  }
  return status;
}
