#include "setup/try_it_command.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/system_commands.h"
#include "support/fake_environment.h"
#include "support/memory_file_system.h"

namespace webtally {
namespace {

TEST(TryItCommandTest, NamesTheWebtallyThatWorksFromHere) {
  struct Case {
    const char* name;
    std::string dir;
    std::string setupProgram;
    std::string command;
  };
  // (How a relative name is told from the root is the file system's part;
  // the end-to-end test of webtally-setup runs the command it prints. The
  // cd is the system's own, "cd /d" on Windows.)
  const std::string cd = changeDirectoryCommand() + " ";
  const std::vector<Case> cases = {
      {"found on the PATH", "demo", "webtally-setup", cd + "demo && webtally all"},
      {"started by its full name", "build/demo", "/home/sysop/src/build/webtally-setup",
       cd + "build/demo && /home/sysop/src/build/webtally all"},
      {"a Windows program keeps its extension", "demo", "C:\\TOOLS\\webtally-setup.EXE",
       cd + "demo && /dos/c/TOOLS/webtally.exe all"},
      // (quoted as the system's shell wants it)
      {"names the shell would split are quoted", "my board", "/home/sysop/my tools/webtally-setup",
       cd + *commandWord("my board") + " && " + *commandWord("/home/sysop/my tools/webtally") + " all"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeEnvironment env{{{"WEBTALLY_DRIVE_C", "/dos/c"}}};
    MemoryFileSystem fs(env, "/home/sysop/src");
    EXPECT_EQ(tryItCommand(fs, c.dir, c.setupProgram).value_or("<none>"), c.command);
  }
}

}  // namespace
}  // namespace webtally
