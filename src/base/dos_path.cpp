#include "base/dos_path.h"

#include <algorithm>
#include <cstdint>

#include "base/cp437.h"
#include "base/text_utils.h"

namespace webtally {
namespace {

bool isSeparator(char c) { return c == '\\' || c == '/'; }

char asciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string joinPath(const std::string& base, const std::string& component) {
  if (base.empty() || base == ".") return base.empty() ? component : "./" + component;
  if (base.back() == '/') return base + component;
  return base + "/" + component;
}

// The host directory a name starts from and the components that follow it.
struct Start {
  std::string base;
  std::vector<std::string> components;
};

std::optional<Start> startOf(const std::string& dosName, const DriveRoots& drives) {
  Start start;
  const bool hasDrive = dosName.size() >= 2 && dosName[1] == ':' &&
                        ((dosName[0] >= 'A' && dosName[0] <= 'Z') || (dosName[0] >= 'a' && dosName[0] <= 'z'));
  if (hasDrive) {
    const char letter = static_cast<char>(dosName[0] & ~0x20);
    auto root = drives(letter);
    // A drive nobody mapped does not exist on this machine.
    if (!root || root->empty()) return std::nullopt;
    // The drive's root is where its names start, and nothing above it is
    // on the drive.
    start.base = *root;
    start.components = withoutClimbing(splitComponents(dosName.substr(2)));
    return start;
  }
  start.base = !dosName.empty() && isSeparator(dosName[0]) ? "/" : ".";
  start.components = splitComponents(dosName);
  return start;
}

// The entry of `dir` that `spelling` names: exactly, else the first in
// sorted order that differs only in letter case.
std::optional<std::string> matchSpelling(const std::string& dir, const std::string& spelling,
                                         const DirectoryView& view) {
  const std::string exact = joinPath(dir, spelling);
  if (spelling == "." || spelling == ".." || view.kind(exact) != EntryKind::none) return exact;
  std::vector<std::string> names = view.entries(dir);
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    if (equalIgnoringAsciiCase(name, spelling)) return joinPath(dir, name);
  }
  return std::nullopt;
}

// The entry of `dir` that `component` names: as stored, else as its code
// page 437 text in UTF-8 (see cp437AsUtf8).
std::optional<std::string> matchComponent(const std::string& dir, const std::string& component,
                                          const DirectoryView& view) {
  if (auto found = matchSpelling(dir, component, view)) return found;
  if (const std::optional<std::string> other = cp437AsUtf8(component)) return matchSpelling(dir, *other, view);
  return std::nullopt;
}

std::optional<std::string> resolve(const std::string& dosName, const DirectoryView& view, const DriveRoots& drives,
                                   bool forCreate) {
  // The system reads a name only up to a NUL byte: "USERS.DAT\0.htm" would
  // be USERS.DAT, another file than the one asked for.
  if (holdsNul(dosName)) return std::nullopt;
  auto start = startOf(dosName, drives);
  if (!start) return std::nullopt;
  if (forCreate && start->components.empty()) return std::nullopt;
  std::string path = start->base;
  for (std::size_t i = 0; i < start->components.size(); ++i) {
    const std::string& component = start->components[i];
    const bool last = i + 1 == start->components.size();
    if (!last || !forCreate) {
      auto next = matchComponent(path, component, view);
      if (!next) return std::nullopt;
      path = *next;
      continue;
    }
    // The file goes into `path`, so that must be a directory. The matching
    // above only asks for an entry, and "." and ".." are taken as written:
    // a drive mapped to a missing directory, a file, or "." after a file
    // would otherwise pass here and fail only when the file is made, with
    // another error than a missing directory.
    if (view.kind(path) != EntryKind::directory) return std::nullopt;
    auto existing = matchComponent(path, component, view);
    path = existing ? *existing : joinPath(path, component);
  }
  if (!forCreate && view.kind(path) == EntryKind::none) return std::nullopt;
  return path;
}

}  // namespace

std::vector<std::string> splitComponents(const std::string& text) {
  std::vector<std::string> parts;
  std::string current;
  for (char c : text) {
    if (isSeparator(c)) {
      if (!current.empty()) parts.push_back(current);
      current.clear();
    } else {
      current.push_back(c);
    }
  }
  if (!current.empty()) parts.push_back(current);
  return parts;
}

std::vector<std::string> withoutClimbing(const std::vector<std::string>& components) {
  std::vector<std::string> kept;
  for (const std::string& component : components) {
    if (component != "..") {
      kept.push_back(component);
      continue;
    }
    // "WEB\.\.." leaves the directory above WEB: a "." is no step.
    while (!kept.empty() && kept.back() == ".") kept.pop_back();
    if (!kept.empty()) kept.pop_back();
  }
  return kept;
}

bool holdsNul(const std::string& name) { return name.find('\0') != std::string::npos; }

std::optional<std::string> cp437AsUtf8(const std::string& name) {
  if (std::all_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    return std::nullopt;
  }
  std::string text;
  for (char c : name) {
    const auto byte = static_cast<std::uint8_t>(c);
    // Below 0x80 the two agree, control bytes and all.
    if (byte < 0x80) {
      text += c;
    } else {
      appendUtf8(text, cp437ToUnicode(byte));
    }
  }
  return text;
}

bool equalIgnoringAsciiCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (asciiLower(a[i]) != asciiLower(b[i])) return false;
  }
  return true;
}

std::optional<std::string> resolveExisting(const std::string& dosName, const DirectoryView& view,
                                           const DriveRoots& drives) {
  if (dosName.empty()) return std::nullopt;
  return resolve(dosName, view, drives, false);
}

std::optional<std::string> resolveForCreate(const std::string& dosName, const DirectoryView& view,
                                            const DriveRoots& drives) {
  if (dosName.empty()) return std::nullopt;
  return resolve(dosName, view, drives, true);
}

std::string directoryProbeName(const std::string& dosName) {
  std::string name = dosName;
  if (!name.empty() && isSeparator(name.back())) name.pop_back();
  return name + "\\.";
}

std::string unmappedDriveAdvice(const std::string& name) {
  // Only a name that starts with a drive has no host path.
  const char letter = name.empty() ? 'C' : upperCaseChar(name.front());
  const std::string drive(1, letter);
  return "drive " + drive + ": is not mapped: set WEBTALLY_DRIVE_" + drive + " to the directory that holds drive " +
         drive;
}

std::string withoutDotComponents(std::string path) {
  for (std::size_t at = path.find("/./"); at != std::string::npos; at = path.find("/./", at)) path.erase(at, 2);
  if (path.size() >= 2 && path.compare(path.size() - 2, 2, "/.") == 0)
    path.erase(path.size() - (path.size() > 2 ? 2 : 1));
  return path;
}

std::optional<std::string> hostPathOf(const std::string& dosName, const DirectoryView& view, const DriveRoots& drives) {
  if (auto existing = resolveExisting(dosName, view, drives)) return withoutDotComponents(*existing);
  if (auto created = resolveForCreate(dosName, view, drives)) return withoutDotComponents(*created);
  const auto start = startOf(dosName, drives);
  if (!start) return std::nullopt;
  std::string path = start->base;
  for (const std::string& component : start->components) {
    if (!path.empty() && path.back() != '/') path += '/';
    path += component;
  }
  if (path.rfind("./", 0) == 0) path.erase(0, 2);
  return withoutDotComponents(path);
}

}  // namespace webtally
