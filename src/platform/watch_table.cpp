/*
 * Works out which directories to watch for a list of paths, and which of those paths a notice
 * touches. The constructor builds the whole table; after it only the flags change, so a
 * directory's index stays good for the life of the object. A path is known by its position in
 * given_, and changed_ holds one flag for each position: notices set flags, and takeChanged turns
 * them back into paths and clears them.
 */
#include "platform/watch_table.h"

#include <algorithm>
#include <map>

#include "platform/file_watcher.h"

namespace webtally {

namespace {

bool isSeparator(char c, std::string_view separators) { return separators.find(c) != std::string_view::npos; }

// The length of the root `path` starts with: "/", "\", "C:\", "C:" or none.
std::size_t rootLength(const std::string& path, std::string_view separators) {
  // A backslash among the separators means Windows rules; with "/" alone, "C:x" has no root and is
  // an ordinary name.
  const bool drives = separators.find('\\') != std::string_view::npos;
  if (drives && path.size() >= 2 && path[1] == ':') {
    return path.size() >= 3 && isSeparator(path[2], separators) ? 3 : 2;
  }
  return !path.empty() && isSeparator(path[0], separators) ? 1 : 0;
}

std::string withoutTrailingSeparators(std::string path, std::string_view separators) {
  // The root is kept, or "/" would become empty and "C:\" would become "C:", which is another
  // place.
  const std::size_t root = rootLength(path, separators);
  while (path.size() > root && isSeparator(path.back(), separators)) path.pop_back();
  return path;
}

}  // namespace

std::pair<std::string, std::string> splitWatchedPath(const std::string& path, std::string_view separators) {
  const std::size_t root = rootLength(path, separators);
  const std::size_t last = path.find_last_of(separators);
  // No separator, or only the root's own: in "C:\A.DAT" the last separator is at 2 and the root is
  // 3 long, which gives "C:\" and "A.DAT".
  if (last == std::string::npos || last < root) {
    return {root > 0 ? path.substr(0, root) : std::string("."), path.substr(root)};
  }
  return {path.substr(0, std::max(last, root)), path.substr(last + 1)};
}

WatchTable::WatchTable(const std::vector<std::string>& paths, std::string_view separators,
                       const std::function<bool(const std::string&)>& isDirectory, const LinkTarget& linkTarget) {
  std::map<std::string, std::size_t> byPath;
  // Gives an index, not a reference, since a later push_back may move the elements.
  const auto directoryFor = [&](const std::string& dir) {
    const auto [at, added] = byPath.emplace(dir, directories_.size());
    if (added) {
      directories_.push_back(Directory{.path = dir, .names = {}, .named = {}, .namedDirectory = {}, .itself = {}});
    }
    return at->second;
  };
  // Watches `path` for the path given as `index`.
  const auto watchAt = [&](const std::string& path, std::size_t index) {
    const auto [dir, name] = splitWatchedPath(path, separators);
    const std::optional<std::size_t> itself =
        isDirectory(path) ? std::optional<std::size_t>(directoryFor(path)) : std::nullopt;
    if (itself) directories_[*itself].itself.push_back(index);
    // A root has no directory above it to be watched in.
    if (!name.empty()) {
      // Bound only after both directoryFor calls: another directory added later could leave the
      // reference dangling.
      Directory& parent = directories_[directoryFor(dir)];
      // These three lists grow together, as entryChanged uses one position in all of them.
      parent.names.push_back(name);
      parent.named.push_back(index);
      parent.namedDirectory.push_back(itself);
    }
  };
  std::vector<std::string> clean;
  for (const std::string& path : paths) {
    std::string trimmed = withoutTrailingSeparators(path, separators);
    // Compared as trimmed, so "/bbs/X" and "/bbs/X/" are one path, reported in the spelling that
    // came first.
    if (std::find(clean.begin(), clean.end(), trimmed) != clean.end()) continue;
    const std::size_t index = given_.size();
    given_.push_back(path);
    watchAt(trimmed, index);
    // A file kept elsewhere and linked to changes where it is: its own
    // directory hears of that, the link's does not.
    if (linkTarget) {
      if (const std::optional<std::string> target = linkTarget(trimmed)) watchAt(*target, index);
    }
    clean.push_back(std::move(trimmed));
  }
  changed_.assign(given_.size(), false);
}

std::optional<std::size_t> WatchTable::entryChanged(std::size_t d, std::string_view name) {
  const Directory& dir = directories_[d];
  // Any entry counts for a path that is this directory, even a name the table does not hold.
  for (const std::size_t i : dir.itself) changed_[i] = true;
  const std::optional<std::size_t> found = matchingName(dir.names, name);
  if (!found) return std::nullopt;
  changed_[dir.named[*found]] = true;
  return dir.namedDirectory[*found];
}

void WatchTable::directoryChanged(std::size_t d) {
  for (const std::size_t i : directories_[d].named) changed_[i] = true;
  for (const std::size_t i : directories_[d].itself) changed_[i] = true;
}

void WatchTable::allChanged() { std::fill(changed_.begin(), changed_.end(), true); }

bool WatchTable::anyChanged() const { return std::find(changed_.begin(), changed_.end(), true) != changed_.end(); }

std::vector<std::string> WatchTable::takeChanged() {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < given_.size(); ++i) {
    if (changed_[i]) out.push_back(given_[i]);
  }
  changed_.assign(given_.size(), false);
  return out;
}

}  // namespace webtally
