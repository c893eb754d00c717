#pragma once

#include <optional>
#include <string>
#include <vector>

namespace webtally {

// The leading "-C DIR" options of a command line, as git, make and tar take
// them: the program runs as if started in DIR. Several are taken in turn,
// each relative to the one before; an empty DIR leaves the directory as it
// is.
struct DirectoryOptions {
  // The directories to enter, in order, empty ones left out.
  std::vector<std::string> directories;
  // The arguments after the options.
  std::vector<std::string> rest;
  // A "-C" that ends the command line, with no DIR after it.
  bool missingDirectory = false;
};

// Splits the leading "-C DIR" options off `args`.
DirectoryOptions takeDirectoryOptions(const std::vector<std::string>& args);

}  // namespace webtally
