/*
 * Writes whole buffers to a descriptor and lists directory names. The two share no state and fail
 * differently: the write throws, while a directory that can't be opened gives an empty list.
 */
#include "platform/posix/fd_io_posix.h"

#include <cerrno>
#include <cstring>

#include <dirent.h>
#include <poll.h>
#include <unistd.h>

#include "base/process_exit.h"

namespace webtally {

void writeAllToFd(int fd, std::string_view bytes, const std::string& what) {
  const auto fail = [&](const std::string& reason) {
    throw ioFailure(dos_error::writeError, "write of " + what + " (" + reason + ")");
  };
  std::size_t done = 0;
  while (done < bytes.size()) {
    // If 4 of 10 bytes are taken, the next call offers the remaining 6 from offset 4.
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
      continue;
    }
    if (n == 0) fail("nothing written");
    const int error = errno;
    if (error == EINTR) continue;
    if (error == EAGAIN || error == EWOULDBLOCK) {
      // A descriptor inherited in non-blocking mode: wait until it takes
      // more instead of spinning or giving up on a full pipe.
      pollfd waiter{fd, POLLOUT, 0};
      // An error or hang-up also wakes poll; the repeated write then reports the reason.
      if (::poll(&waiter, 1, -1) >= 0 || errno == EINTR) continue;
      fail(std::strerror(errno));
    }
    fail(std::strerror(error));
  }
}

std::vector<std::string> directoryNames(const std::string& path) {
  std::vector<std::string> names;
  DIR* dir = ::opendir(path.c_str());
  if (dir == nullptr) return names;
  while (const dirent* entry = ::readdir(dir)) {
    // Copied, as the next readdir may overwrite the entry.
    std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(std::move(name));
  }
  ::closedir(dir);
  return names;
}

}  // namespace webtally
