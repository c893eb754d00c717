#include "bbsdata/board_directory.h"

#include <algorithm>
#include <cstddef>
#include <optional>

#include "base/dos_path.h"

namespace webtally {
namespace {

bool isSeparator(char c) { return c == '\\' || c == '/'; }

// The components of a name after its drive, empty ones (doubled or
// trailing separators) left out; on a drive, as read from its root (no
// ".." above it).
std::vector<std::string> componentsOf(const std::string& name) {
  if (hasDriveLetter(name)) return withoutClimbing(splitComponents(name.substr(2)));
  return splitComponents(name);
}

// The separator names under `directory` are joined with: "/" for a path of
// this machine written with "/" only, else "\".
char separatorOf(const std::string& directory) {
  return directory.find('/') != std::string::npos && directory.find('\\') == std::string::npos ? '/' : '\\';
}

std::string driveOf(const std::string& name) { return std::string(1, static_cast<char>(name[0] & ~0x20)); }

// The host directory above `dir`, or nothing at a root ("/", "C:\").
std::optional<std::string> parentOf(std::string dir) {
  while (dir.size() > 1 && isSeparator(dir.back()) && !(dir.size() == 3 && dir[1] == ':')) dir.pop_back();
  const std::size_t cut = dir.find_last_of("/\\");
  if (cut == std::string::npos || cut + 1 == dir.size()) return std::nullopt;
  if (cut == 0) return dir.substr(0, 1);
  if (cut == 2 && dir[1] == ':') return dir.substr(0, 3);
  return dir.substr(0, cut);
}

// The WEBTALLY_DRIVE_ setting under which `stored` would name an existing
// directory: the nearest directory at or above RENEGADE.DAT's that holds
// the stored path's components.
std::string driveSettingFor(FileSystem& fs, const std::string& stored, const std::string& systemDirectory) {
  const std::vector<std::string> parts = componentsOf(stored);
  if (!hasDriveLetter(stored) || parts.empty()) return {};
  std::optional<std::string> dir = fs.hostPath(systemDirectory);
  while (dir && !dir->empty()) {
    std::string candidate = *dir;
    for (const std::string& part : parts) {
      if (!isSeparator(candidate.back())) candidate += '/';
      candidate += part;
    }
    if (fs.directoryExists(candidate)) return "WEBTALLY_DRIVE_" + driveOf(stored) + "=" + *dir;
    dir = parentOf(*dir);
  }
  return {};
}

}  // namespace

bool hasDriveLetter(const std::string& name) {
  return name.size() >= 2 && name[1] == ':' &&
         ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'));
}

std::vector<std::string> namesBelow(const std::string& stored, const std::string& systemDirectory) {
  const std::vector<std::string> parts = componentsOf(stored);
  const char separator = separatorOf(systemDirectory);
  const bool endsInSeparator = !stored.empty() && isSeparator(stored.back());
  std::string base = systemDirectory;
  if (!base.empty() && !isSeparator(base.back())) base += separator;
  std::vector<std::string> names;
  for (std::size_t count = 1; count <= parts.size(); ++count) {
    // A ".." of the tail is read in RENEGADE.DAT's directory, as from a
    // root: the search stays below it.
    const std::vector<std::string> tail =
        withoutClimbing(std::vector<std::string>(parts.end() - static_cast<std::ptrdiff_t>(count), parts.end()));
    if (tail.empty()) continue;
    std::string name = base;
    for (std::size_t i = 0; i < tail.size(); ++i) {
      name += tail[i];
      if (i + 1 < tail.size() || endsInSeparator) name += separator;
    }
    if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
  }
  return names;
}

BoardDirectory findBoardDirectory(FileSystem& fs, const std::string& stored, const std::string& systemDirectory) {
  BoardDirectory dir{.stored = stored, .name = stored, .how = FoundHow::asStored, .why = {}, .driveSetting = {}};
  if (fs.directoryExists(stored)) return dir;
  const std::optional<std::string> host = fs.hostPath(stored);
  if (!host) {
    dir.why = "drive " + driveOf(stored) + ": is not mapped";
  } else {
    dir.why = *host + " does not exist";
  }
  for (const std::string& name : namesBelow(stored, systemDirectory)) {
    if (!fs.directoryExists(name)) continue;
    dir.name = name;
    dir.how = FoundHow::belowSystemDirectory;
    return dir;
  }
  dir.how = FoundHow::nowhere;
  dir.driveSetting = driveSettingFor(fs, stored, systemDirectory);
  return dir;
}

BoardDirectories findBoardDirectories(FileSystem& fs, const SystemRecord& system, const std::string& systemDirectory) {
  return BoardDirectories{.data = findBoardDirectory(fs, system.dataPath(), systemDirectory),
                          .nodes = findBoardDirectory(fs, system.nodeDataPath(), systemDirectory)};
}

std::string foundText(const BoardDirectory& dir, const std::string& systemDirectoryOnHost) {
  switch (dir.how) {
    case FoundHow::asStored:
      return "found as stored";
    case FoundHow::belowSystemDirectory:
      return "found below RENEGADE.DAT's directory (" + dir.why + ")";
    case FoundHow::nowhere:
      break;
  }
  std::string text = "found neither as stored (" + dir.why + ") nor below " + systemDirectoryOnHost + ": ";
  if (!dir.driveSetting.empty()) return text + "set " + dir.driveSetting;
  if (hasDriveLetter(dir.stored)) {
    const std::string drive = driveOf(dir.stored);
    text += "set WEBTALLY_DRIVE_" + drive + " to the directory that holds drive " + drive + ":, or ";
  }
  return text + "copy the directory below RENEGADE.DAT's";
}

}  // namespace webtally
