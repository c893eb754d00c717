// webtally-setup: writes a sample BBS, or a webtally.cfg for a real one.

#include <exception>
#include <iostream>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "base/console_text.h"
#include "base/directory_option.h"
#include "base/process_exit.h"
#include "base/text_utils.h"
#include "platform/host_file_system.h"
#include "platform/process.h"
#include "platform/process_environment.h"
#include "platform/system_clock.h"
#include "sample/sample_writer.h"
#include "setup/settings_setup.h"
#include "setup/setup_arguments.h"
#include "setup/try_it_command.h"

namespace webtally {
namespace {

// A message as plain text: its own words without their colour codes, the
// names from outside as they are.
std::string plainText(const ConsoleText& text) {
  std::string out;
  for (const ConsoleText::Piece& piece : text.pieces())
    out += piece.literal ? piece.text : stripColourCodes(piece.text);
  return out;
}

int writeSample(FileSystem& fs, const Clock& clock, const SampleRequest& request, const std::string& program) {
  // A sysop may have made the sample's settings and templates their own
  // while trying it.
  if (const std::vector<std::string> present = sampleFilesPresent(fs, request.dir);
      !request.force && !present.empty()) {
    throw SetupError(present.front() + " is there already; --force replaces it");
  }
  const SampleMoment moment = request.today ? fixedMoment(*request.today) : currentMoment(clock);
  writeSampleBbs(fs, request.dir, moment, request.sizes, request.settings, *request.layout);
  std::cout << "Sample BBS written to " << request.dir << '\n';
  if (const std::optional<std::string> command = tryItCommand(fs, request.dir, program)) {
    std::cout << "Try it: " << *command << '\n';
  } else {
    std::cout << "Try it: webtally all, run in " << request.dir << '\n';
  }
  return 0;
}

// Enters the directories of the leading "-C DIR" options; the status of
// the usage error one of them is (as the command line's other errors, the
// usage text after the message), if any.
std::optional<int> enterDirectories(const DirectoryOptions& options) {
  std::optional<std::string> wrong;
  if (options.missingDirectory) wrong = "-C wants a directory to run in";
  for (const std::string& directory : options.directories) {
    if (wrong) break;
    if (!enterDirectory(directory)) wrong = "can't run in " + shownArgument(directory) + ": no such directory";
  }
  if (!wrong) return std::nullopt;
  std::cerr << "webtally-setup: " << *wrong << '\n' << setupUsage(HelpRequest::Topic::tool);
  return 2;
}

// `program` is the name the program was started by.
int run(const std::string& program, const std::vector<std::string>& commandLine) {
  const DirectoryOptions options = takeDirectoryOptions(commandLine);
  if (const std::optional<int> status = enterDirectories(options)) return *status;
  const std::vector<std::string>& args = options.rest;
  try {
    const SetupRequest request = parseSetupArguments(args);
    if (const auto* help = std::get_if<HelpRequest>(&request)) {
      std::cout << setupUsage(help->topic);
      return 0;
    }
    ProcessEnvironment env;
    HostFileSystem fs(env);
    if (const auto* sample = std::get_if<SampleRequest>(&request))
      return writeSample(fs, SystemClock{}, *sample, program);
    writeSetupSettings(fs, env, std::get<SettingsRequest>(request), std::cout);
    return 0;
  } catch (const ProcessExit& e) {
    std::cerr << "webtally-setup: " << e.text() << '\n';
    if (!e.hint().pieces().empty()) std::cerr << "  " << plainText(e.hint()) << '\n';
  } catch (const std::exception& e) {
    std::cerr << "webtally-setup: " << e.what() << '\n';
  }
  return 1;
}

}  // namespace
}  // namespace webtally

int main(int argc, char** argv) {
  webtally::prepareProcess();
  const int status = webtally::run(argc > 0 ? std::string(argv[0]) : std::string("webtally-setup"),
                                   webtally::commandLineArguments(argc, argv));
  std::cout.flush();
  if (!std::cout) {
    std::cerr << "webtally-setup: cannot write to standard output\n";
    return 1;
  }
  return status;
}
