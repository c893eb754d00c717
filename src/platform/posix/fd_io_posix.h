#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace webtally {

// Writes all of `bytes` to the descriptor, going on after partial writes,
// interruptions and a descriptor in non-blocking mode. A failure throws the
// I/O failure report (DOS error 101) naming `what`, for example "standard
// output".
void writeAllToFd(int fd, std::string_view bytes, const std::string& what);

// The names in a directory, "." and ".." left out, in the order the
// system gives them; none when it cannot be read.
std::vector<std::string> directoryNames(const std::string& path);

}  // namespace webtally
