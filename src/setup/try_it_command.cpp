#include "setup/try_it_command.h"

#include "base/text_utils.h"
#include "platform/system_commands.h"

namespace webtally {

std::optional<std::string> tryItCommand(FileSystem& fs, const std::string& dir, const std::string& setupProgram) {
  std::optional<std::string> webtally = "webtally";
  const std::size_t separator = setupProgram.find_last_of("/\\");
  if (separator != std::string::npos) {
    // The same way of being started as webtally-setup's own: webtally.exe
    // beside webtally-setup.exe.
    const std::string name = setupProgram.substr(separator + 1);
    const bool exe = name.size() > 4 && upperCase(name.substr(name.size() - 4)) == ".EXE";
    const std::string sibling = setupProgram.substr(0, separator + 1) + (exe ? "webtally.exe" : "webtally");
    // The cd changes the current directory, so the name is told from the
    // root.
    webtally = commandWord(fs.hostPath(sibling).value_or(sibling));
  }
  const std::optional<std::string> where = commandWord(dir);
  if (!where || !webtally) return std::nullopt;
  return changeDirectoryCommand() + " " + *where + " && " + *webtally + " all";
}

}  // namespace webtally
