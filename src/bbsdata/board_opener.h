#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/console_text.h"
#include "base/process_exit.h"
#include "bbsdata/bbs_layouts.h"
#include "bbsdata/board_directory.h"
#include "bbsdata/system_record.h"
#include "platform/environment.h"
#include "platform/file_system.h"

namespace webtally {

// The name the system file is read under in `systemDirectory` (a directory
// as webtally.cfg keeps it).
std::string systemFileIn(const std::string& systemDirectory);

// What kept a board from opening whole. Each caller words it its own way:
// a run stops at the first, "check" lists each, webtally-setup notes them.
enum class BoardProblem {
  // No system file in the directory: nothing else was looked at.
  systemFileMissing,
  // WEBTALLY_LAYOUT names no version; the layouts are those the system
  // file's size gives.
  unknownLayoutName,
  // The system file is shorter than its layout's system record; `failure`
  // is the read's own report.
  systemFileShort,
  // Opening or reading the system file failed; `failure` says how.
  readFailed,
};

struct BoardProblemFound {
  BoardProblem kind;
  // For systemFileShort and readFailed: the I/O failure, as a run reports it.
  std::optional<ProcessExit> failure;
};

// A board as its system file describes it.
struct OpenedBoard {
  // The name the system file was looked for under.
  std::string systemFile;
  // How the layouts were chosen; unset when the file could not be opened.
  std::optional<LayoutChoice> layoutChoice;
  std::uint64_t systemFileSize = 0;
  SystemRecord system;
  // Where the data and node directories were found, and how; set only
  // with the system record read.
  std::optional<BoardDirectories> directories;
  // In the order they were found.
  std::vector<BoardProblemFound> problems;

  const BoardProblemFound* problem(BoardProblem kind) const;
  // The layouts chosen, Renegade Y2K's when none could be.
  const BbsLayouts& layouts() const { return layoutChoice ? *layoutChoice->layouts : y2kLayouts(); }
};

// Opens the board whose system file is in `systemDirectory`: chooses the
// layouts (those of the version WEBTALLY_LAYOUT names, else those of the
// system file's size), reads the system record, and finds the directories
// it names. Every problem is returned, none thrown.
OpenedBoard openBoard(FileSystem& fs, const Environment& env, const std::string& systemDirectory);

// Appends what is wrong with a WEBTALLY_LAYOUT that names no version
// ("WEBTALLY_LAYOUT is "1.40": use y2k or 1.19"), its value as it stands.
void appendUnknownLayout(ConsoleText& into, const Environment& env);

}  // namespace webtally
