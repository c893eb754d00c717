#pragma once

#include <string>
#include <vector>

#include "bbsdata/system_record.h"
#include "platform/file_system.h"

namespace webtally {

// How a directory named in RENEGADE.DAT was found on this machine.
enum class FoundHow {
  // As RENEGADE.DAT names it (through the drive mappings).
  asStored,
  // Not as named, but below the directory that holds RENEGADE.DAT: the
  // board was copied or mounted somewhere else than its DOS machine.
  belowSystemDirectory,
  // Neither way: files are looked for as named, and are not there.
  nowhere,
};

// A directory that RENEGADE.DAT names (the data directory, the node
// directory), and where it is read from.
struct BoardDirectory {
  // As RENEGADE.DAT holds it ("C:\RENEGADE\DATA\").
  std::string stored;
  // The name files are read under: `stored`, or the directory found below
  // RENEGADE.DAT's ("/srv/bbs/DATA/"); `stored` when found nowhere.
  std::string name;
  FoundHow how = FoundHow::asStored;
  // Why `stored` was not used as it stands ("drive C: is not mapped",
  // "/mnt/c/RENEGADE/DATA does not exist"); empty when it was.
  std::string why;
  // For a directory found nowhere whose name has a drive letter: the
  // setting that would make it resolve as stored
  // ("WEBTALLY_DRIVE_C=/srv/dos"), when some directory above RENEGADE.DAT's
  // holds it; else empty.
  std::string driveSetting;
};

// The names tried below `systemDirectory` (RENEGADE.DAT's directory, as in
// webtally.cfg) for `stored`: its last component, then its last two, and
// so on, each ending in a separator when `stored` does. The separator is
// the one `systemDirectory` uses. A ".." never leads above
// `systemDirectory` (see withoutClimbing); a name that comes out the same
// as one before it is tried once. Empty for a name without components.
std::vector<std::string> namesBelow(const std::string& stored, const std::string& systemDirectory);

// Finds the directory `stored` of RENEGADE.DAT: as stored when it exists
// there, else the first of namesBelow that exists (letter case ignored as
// in every name).
BoardDirectory findBoardDirectory(FileSystem& fs, const std::string& stored, const std::string& systemDirectory);

// The two directories a run reads BBS files from.
struct BoardDirectories {
  BoardDirectory data;
  BoardDirectory nodes;
};

// findBoardDirectory for the system record's data and node directories.
BoardDirectories findBoardDirectories(FileSystem& fs, const SystemRecord& system, const std::string& systemDirectory);

// One line on where `dir` was found and why, for the sysop: "found as
// stored", "found below RENEGADE.DAT's directory (drive C: is not
// mapped)", or for one found nowhere what to set.
std::string foundText(const BoardDirectory& dir, const std::string& systemDirectoryOnHost);

// True when `name` starts with a drive letter and a colon.
bool hasDriveLetter(const std::string& name);

}  // namespace webtally
