/*
 * Opens a board in a chain where each step needs the one before: the system file's size and
 * WEBTALLY_LAYOUT choose the layouts, the layout sizes the record, and the record names the
 * directories to find. A failed step is noted in the result and ends the chain, while an unknown
 * layout name is noted and passed over.
 */
#include "bbsdata/board_opener.h"

#include "base/text_utils.h"
#include "bbsdata/record_stream.h"

namespace webtally {
namespace {

constexpr std::string_view kLayoutVariable = "WEBTALLY_LAYOUT";

}  // namespace

// Nothing is put between directory and name, so the directory must be empty or end in a separator.
std::string systemFileIn(const std::string& systemDirectory) {
  // Read under its name in small letters, as webtally always has: name
  // resolution ignores case, and the name shows in a read failure's report.
  std::string name = systemDirectory;
  for (char c : kSystemFileName) name += lowerCaseChar(c);
  return name;
}

// The pointer leads into `problems`, so it lasts only while that vector stands unchanged.
const BoardProblemFound* OpenedBoard::problem(BoardProblem kind) const {
  for (const BoardProblemFound& found : problems) {
    if (found.kind == kind) return &found;
  }
  return nullptr;
}

OpenedBoard openBoard(FileSystem& fs, const Environment& env, const std::string& systemDirectory) {
  OpenedBoard board;
  board.systemFile = systemFileIn(systemDirectory);
  if (!fs.fileExists(board.systemFile)) {
    board.problems.push_back({BoardProblem::systemFileMissing, std::nullopt});
    return board;
  }
  try {
    const auto file = fs.openRead(board.systemFile);
    board.systemFileSize = file->size();
    board.layoutChoice = chooseLayouts(env.get(std::string(kLayoutVariable)).value_or(""), board.systemFileSize);
    if (board.layoutChoice->unknownName) board.problems.push_back({BoardProblem::unknownLayoutName, std::nullopt});
    board.system = SystemRecord(board.layoutChoice->layouts->system);
    // Decided before the read, whose failure does not tell the two apart here: a Y2K file of 9473
    // bytes forced to 1.19 is short, while a full-sized file that fails is readFailed.
    const BoardProblem kind =
        board.systemFileSize < board.system.bytes().size() ? BoardProblem::systemFileShort : BoardProblem::readFailed;
    try {
      readFirstRecord(*file, board.systemFile, board.system.bytes());
    } catch (const ProcessExit& failure) {
      board.problems.push_back({kind, failure});
      return board;
    }
  } catch (const ProcessExit& failure) {
    board.problems.push_back({BoardProblem::readFailed, failure});
    return board;
  }
  board.directories = findBoardDirectories(fs, board.system, systemDirectory);
  return board;
}

// Reads the variable afresh, so `env` must be the one openBoard was given.
void appendUnknownLayout(ConsoleText& into, const Environment& env) {
  into.coloured(std::string(kLayoutVariable) + " is \"")
      .literal(env.get(std::string(kLayoutVariable)).value_or(""))
      .coloured("\": use " + boardVersionNames());
}

}  // namespace webtally
