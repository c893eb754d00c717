#include "base/directory_option.h"

namespace webtally {

DirectoryOptions takeDirectoryOptions(const std::vector<std::string>& args) {
  DirectoryOptions options;
  std::size_t i = 0;
  // Only leading ones: a "-C" after the command word is the command's own.
  while (i < args.size() && args[i] == "-C") {
    if (i + 1 == args.size()) {
      options.missingDirectory = true;
      return options;
    }
    if (!args[i + 1].empty()) options.directories.push_back(args[i + 1]);
    i += 2;
  }
  options.rest.assign(args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
  return options;
}

}  // namespace webtally
