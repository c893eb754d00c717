#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace webtally {

// The directory of `path` and the name in it, `separators` being the
// characters that separate components ("/", or "\\/" on Windows): "." for a
// bare name; a root ("/", "C:\") stays whole.
std::pair<std::string, std::string> splitWatchedPath(const std::string& path, std::string_view separators);

// The directories a watcher of change notices watches for a set of paths,
// and which paths a notice counts for: a path is watched through its
// directory (so that it may be made, removed or replaced by a rename), and
// a path that is a directory through itself too (for its entries).
class WatchTable {
 public:
  // The path a symbolic link at a path finally leads to; nothing where
  // the path is no link.
  using LinkTarget = std::function<std::optional<std::string>(const std::string&)>;

  // `isDirectory` tells which paths are directories at the start; a
  // directory made later is watched as a name only. A path that is a link
  // (see `linkTarget`) is watched where it leads too, for the path as
  // given. Trailing separators are dropped and a path given twice is
  // watched once.
  WatchTable(const std::vector<std::string>& paths, std::string_view separators,
             const std::function<bool(const std::string&)>& isDirectory, const LinkTarget& linkTarget = {});

  std::size_t directoryCount() const { return directories_.size(); }
  const std::string& directory(std::size_t d) const { return directories_[d].path; }

  // A notice about the entry `name` of directory `d` (see matchingName).
  // When that entry is a watched directory itself, which may have been
  // removed, made or replaced: its index, for the watcher to watch it
  // afresh.
  std::optional<std::size_t> entryChanged(std::size_t d, std::string_view name);
  // Directory `d` went, came back, or its notices were lost: every path
  // watched through it counts as changed.
  void directoryChanged(std::size_t d);
  // Notices were lost for all directories.
  void allChanged();
  bool anyChanged() const;
  // The paths changed since the last call, as given, in the order given.
  std::vector<std::string> takeChanged();

 private:
  struct Directory {
    std::string path;
    // The paths directly in it: their names and indices.
    std::vector<std::string> names;
    std::vector<std::size_t> named;
    // For each of those that is a watched directory, its index.
    std::vector<std::optional<std::size_t>> namedDirectory;
    // The paths that are this directory.
    std::vector<std::size_t> itself;
  };
  std::vector<std::string> given_;
  std::vector<Directory> directories_;
  std::vector<bool> changed_;
};

}  // namespace webtally
