#include "bbsdata/board_opener.h"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/process_exit.h"
#include "support/fake_environment.h"
#include "support/memory_file_system.h"
#include "support/record_builder.h"
#include "support/renegade_files.h"

namespace webtally {
namespace {

namespace rf = renegade_files;

// A Y2K system record naming its data directory C:\RG\DATA\ (which is
// /bbs/RG/DATA with C: mapped to /bbs) and no node directory of its own.
std::string y2kSystemFile() {
  return TestRecord(rf::kY2kSystem.size).text(rf::kY2kSystem.dataPath, "C:\\RG\\DATA\\").bytes();
}

TEST(BoardOpenerTest, FindsTheLayoutsTheRecordAndTheDirectoriesOrSaysWhatKeptThem) {
  struct Case {
    const char* what;
    std::optional<std::string> systemFile;  // nothing: no RENEGADE.DAT
    const char* layoutVariable;             // nullptr: WEBTALLY_LAYOUT unset
    std::vector<BoardProblem> problems;
    std::string_view layouts;  // empty: none chosen
    bool directoriesFound;
  };
  const std::vector<Case> cases = {
      {"a Y2K board", y2kSystemFile(), nullptr, {}, "y2k", true},
      {"no RENEGADE.DAT", std::nullopt, nullptr, {BoardProblem::systemFileMissing}, "", false},
      {"a version asked for by name", std::string(rf::kV119System.size, '\0'), "1.19", {}, "1.19", true},
      {"a name of no version: the size decides, and the board still opens",
       y2kSystemFile(),
       "1.40",
       {BoardProblem::unknownLayoutName},
       "y2k",
       true},
      {"a version whose record is longer than the file",
       y2kSystemFile(),
       "1.19",
       {BoardProblem::systemFileShort},
       "1.19",
       false},
      {"a file shorter than any record",
       std::string(100, '\0'),
       nullptr,
       {BoardProblem::systemFileShort},
       "y2k",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeEnvironment env{{{"WEBTALLY_DRIVE_C", "/bbs"}}};
    if (c.layoutVariable != nullptr) env.set("WEBTALLY_LAYOUT", c.layoutVariable);
    MemoryFileSystem fs(env, "/bbs");
    fs.addDirectory("/bbs/RG/DATA");
    if (c.systemFile) fs.addFile("/bbs/RG/RENEGADE.DAT", *c.systemFile);

    const OpenedBoard board = openBoard(fs, env, "C:\\RG\\");
    std::vector<BoardProblem> problems;
    for (const BoardProblemFound& found : board.problems) {
      problems.push_back(found.kind);
      // A read's own failure comes with the problems a run stops at.
      EXPECT_EQ(found.failure.has_value(), found.kind == BoardProblem::systemFileShort);
    }
    EXPECT_EQ(problems, c.problems);
    EXPECT_EQ(board.layoutChoice ? board.layoutChoice->layouts->name : "", c.layouts);
    ASSERT_EQ(board.directories.has_value(), c.directoriesFound);
    if (board.directories) {
      EXPECT_EQ(board.directories->data.name, c.layouts == "y2k" ? "C:\\RG\\DATA\\" : "");
      EXPECT_EQ(board.directories->data.how, FoundHow::asStored);
    }
  }
}

// The name is the one files are read under, in the directory as
// webtally.cfg keeps it.
TEST(BoardOpenerTest, LooksForTheSystemFileInTheRenegadeDirectory) {
  EXPECT_EQ(systemFileIn("C:\\RG\\"), "C:\\RG\\renegade.dat");
  EXPECT_EQ(systemFileIn(""), "renegade.dat");
}

// A disk that fails while the record is read: the failure is returned, as
// the run reports it, and nothing after it is looked at.
TEST(BoardOpenerTest, ReturnsAFailedReadWithItsReport) {
  FakeEnvironment env{{{"WEBTALLY_DRIVE_C", "/bbs"}}};
  MemoryFileSystem fs(env, "/bbs");
  fs.addFile("/bbs/RG/RENEGADE.DAT", y2kSystemFile());
  fs.failOperation(1, dos_error::readError);
  const OpenedBoard board = openBoard(fs, env, "C:\\RG\\");
  ASSERT_EQ(board.problems.size(), 1u);
  EXPECT_EQ(board.problems[0].kind, BoardProblem::readFailed);
  ASSERT_TRUE(board.problems[0].failure.has_value());
  EXPECT_EQ(board.problems[0].failure->status(), dos_error::readError);
  EXPECT_FALSE(board.directories.has_value());
}

}  // namespace
}  // namespace webtally
