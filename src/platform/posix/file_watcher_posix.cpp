#include "platform/posix/file_watcher_posix.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>
#if defined(__linux__)
#include <sys/inotify.h>
#include <sys/vfs.h>
#endif

#include "platform/file_watcher.h"
#include "platform/posix/fd_io_posix.h"
#include "platform/stamp_poller.h"
#include "platform/watch_table.h"

namespace webtally {

std::optional<std::string_view> networkFileSystemName(std::uint32_t fsType) {
  // The magic numbers of linux/magic.h and of the file systems' own
  // sources. FUSE is left out: whether its notices come depends on the
  // file system behind it, and a local one (ntfs-3g) sends them.
  struct Kind {
    std::uint32_t magic;
    std::string_view name;
  };
  static constexpr std::array kinds{
      Kind{.magic = 0x6969, .name = "NFS"},
      Kind{.magic = 0x517B, .name = "SMB"},
      Kind{.magic = 0xFF534D42, .name = "SMB"},  // cifs
      Kind{.magic = 0xFE534D42, .name = "SMB"},  // smb3
      Kind{.magic = 0x564C, .name = "NetWare"},
      Kind{.magic = 0x73757245, .name = "Coda"},
      Kind{.magic = 0x5346414F, .name = "AFS"},
      Kind{.magic = 0x6B414653, .name = "AFS"},
      Kind{.magic = 0x01021997, .name = "a 9P share"},
      Kind{.magic = 0x00C36400, .name = "Ceph"},
      Kind{.magic = 0x0BD00BD0, .name = "Lustre"},
      Kind{.magic = 0x01161970, .name = "GFS2"},
      Kind{.magic = 0x7461636F, .name = "OCFS2"},
      Kind{.magic = 0x786F4256, .name = "a VirtualBox shared folder"},
  };
  for (const Kind& kind : kinds) {
    if (kind.magic == fsType) return kind.name;
  }
  return std::nullopt;
}

namespace {

std::int64_t nanosecondsOf(const timespec& t) {
  return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + static_cast<std::int64_t>(t.tv_nsec);
}

class PosixFileStamps : public FileStamps {
 public:
  std::optional<FileStamp> stampOf(const std::string& path) override {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    if (S_ISREG(st.st_mode)) {
      // An NFS client answers stat from what it last heard, for up to a
      // minute; opening the file asks the server afresh (close-to-open
      // consistency), so that a poll sees a change at its next look.
      const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
      if (fd >= 0) {
        struct stat fresh {};
        if (::fstat(fd, &fresh) == 0) st = fresh;
        ::close(fd);
      }
    }
    return FileStamp{
        .identity = {.device = static_cast<std::uint64_t>(st.st_dev), .inode = static_cast<std::uint64_t>(st.st_ino)},
        .size = static_cast<std::uint64_t>(st.st_size),
        .modified = nanosecondsOf(st.st_mtim),
        .directory = S_ISDIR(st.st_mode)};
  }

  std::vector<std::string> entriesOf(const std::string& path) override { return directoryNames(path); }
};

// A descriptor closed at the end of its owner's life.
class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// A pipe that wake() writes a byte into: a signal handler may call it, and
// a wait that polls the read end ends at once.
class WakePipe {
 public:
  WakePipe() {
    int fds[2] = {-1, -1};
    if (::pipe(fds) == 0) {
      for (const int fd : fds) {
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
      }
    }
    read_ = std::make_unique<Descriptor>(fds[0]);
    write_ = std::make_unique<Descriptor>(fds[1]);
  }
  int readEnd() const { return read_->get(); }
  void wake() {
    // Only async-signal-safe calls here. A full pipe is already awake.
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(write_->get(), &byte, 1);
    errno = saved;
  }
  // Empties the pipe; true when it held a wake.
  bool drain() {
    bool woken = false;
    char bytes[64];
    while (::read(read_->get(), bytes, sizeof bytes) > 0) woken = true;
    return woken;
  }

 private:
  std::unique_ptr<Descriptor> read_;
  std::unique_ptr<Descriptor> write_;
};

// Waits on the wake pipe and, when given, one more descriptor: true when
// the pipe was woken. A signal ends the wait early, as if the time ran out.
bool pollFor(WakePipe& pipe, int other, std::chrono::milliseconds time, bool* otherReady) {
  pollfd fds[2] = {{.fd = pipe.readEnd(), .events = POLLIN, .revents = 0},
                   {.fd = other, .events = POLLIN, .revents = 0}};
  const int count = other >= 0 ? 2 : 1;
  const auto capped = std::clamp<std::chrono::milliseconds::rep>(time.count(), 0, 24 * 3600 * 1000);
  const int ready = ::poll(fds, count, static_cast<int>(capped));
  if (otherReady != nullptr) *otherReady = ready > 0 && count == 2 && (fds[1].revents & POLLIN) != 0;
  return ready > 0 && (fds[0].revents & POLLIN) != 0 && pipe.drain();
}

class PipeWait : public WakeableWait {
 public:
  bool waitFor(std::chrono::milliseconds time) override { return pollFor(pipe_, -1, time, nullptr); }
  void wake() override { pipe_.wake(); }

 private:
  WakePipe pipe_;
};

std::unique_ptr<FileWatcher> pollingFor(const std::vector<std::string>& paths, WatchMethod method) {
  return pollingWatcher(paths, std::move(method), std::make_unique<PosixFileStamps>(), std::make_unique<PipeWait>());
}

bool isDirectory(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Where a symbolic link at `path` finally leads; nothing for no link.
std::optional<std::string> linkTarget(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return std::nullopt;
  char* resolved = ::realpath(path.c_str(), nullptr);
  if (resolved == nullptr) return std::nullopt;
  std::string target = resolved;
  std::free(resolved);
  return target;
}

#if defined(__linux__)

// The network file system `dir`, or failing that the nearest directory
// above it that is there, is on; nothing for a local one.
std::optional<std::string_view> networkKindOf(std::string dir) {
  for (int depth = 0; depth < 64; ++depth) {
    struct statfs st {};
    if (::statfs(dir.c_str(), &st) == 0) return networkFileSystemName(static_cast<std::uint32_t>(st.f_type));
    if (dir == "/" || dir == ".") return std::nullopt;
    dir = splitWatchedPath(dir, "/").first;
  }
  return std::nullopt;
}

constexpr std::uint32_t watchEvents = IN_CREATE | IN_DELETE | IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_FROM | IN_MOVED_TO |
                                      IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR | IN_EXCL_UNLINK;

// A directory not there (yet) is looked for again this often.
constexpr std::chrono::seconds retryInterval{defaultPollSeconds};

class InotifyWatcher : public FileWatcher {
 public:
  InotifyWatcher(int fd, WatchTable table)
      : fd_(fd), table_(std::move(table)), wds_(table_.directoryCount(), -1), method_(noticeMethod("inotify")) {}

  // Adds the watches: false when the system's limit of watches was reached.
  bool start() {
    const bool added = addMissingWatches();
    started_ = true;
    return added;
  }

  WatchWait waitForChanges(std::chrono::milliseconds timeout) override {
    using std::chrono::steady_clock;
    const steady_clock::time_point end = steady_clock::now() + timeout;
    while (!table_.anyChanged()) {
      const steady_clock::time_point now = steady_clock::now();
      if (anyMissing() && now >= nextRetry_) {
        nextRetry_ = now + retryInterval;
        addMissingWatches();
        if (table_.anyChanged()) break;
      }
      if (now >= end) return WatchWait{};
      steady_clock::time_point until = end;
      if (anyMissing()) until = std::min(until, nextRetry_);
      bool ready = false;
      if (pollFor(pipe_, fd_.get(), std::chrono::ceil<std::chrono::milliseconds>(until - now), &ready)) {
        return WatchWait{.changed = {}, .woken = true};
      }
      if (ready) readEvents();
    }
    return WatchWait{.changed = table_.takeChanged(), .woken = false};
  }

  void wake() override { pipe_.wake(); }
  const WatchMethod& method() const override { return method_; }

 private:
  bool anyMissing() const { return std::find(wds_.begin(), wds_.end(), -1) != wds_.end(); }

  // Watches the directories not watched yet; after the start, every path
  // of one watched now counts as changed (it came, or went and came back).
  bool addMissingWatches() {
    for (std::size_t d = 0; d < wds_.size(); ++d) {
      if (wds_[d] >= 0) continue;
      wds_[d] = ::inotify_add_watch(fd_.get(), table_.directory(d).c_str(), watchEvents);
      if (wds_[d] < 0) {
        if (errno == ENOSPC) return false;
        continue;
      }
      if (started_) table_.directoryChanged(d);
    }
    return true;
  }

  void readEvents() {
    alignas(inotify_event) char buffer[16384];
    while (true) {
      const ssize_t got = ::read(fd_.get(), buffer, sizeof buffer);
      if (got <= 0) break;
      for (ssize_t at = 0; at < got;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        take(*event);
      }
    }
    // A directory that came back, or a watched directory that was made, is
    // watched at once rather than at the next retry.
    if (anyMissing()) addMissingWatches();
  }

  void take(const inotify_event& event) {
    // Notices were dropped: any path may have changed.
    if ((event.mask & IN_Q_OVERFLOW) != 0) return table_.allChanged();
    // Two directories may be one (through a link): both hear of it.
    for (std::size_t d = 0; d < wds_.size(); ++d) {
      if (wds_[d] != event.wd) continue;
      if ((event.mask & (IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF)) != 0) {
        // The directory went: its paths went with it, and it is looked for
        // again until it is back.
        if ((event.mask & IN_IGNORED) == 0) ::inotify_rm_watch(fd_.get(), wds_[d]);
        wds_[d] = -1;
        table_.directoryChanged(d);
      } else if (event.len > 0) {
        table_.entryChanged(d, event.name);
      }
    }
  }

  Descriptor fd_;
  WakePipe pipe_;
  WatchTable table_;
  std::vector<int> wds_;
  WatchMethod method_;
  bool started_ = false;
  std::chrono::steady_clock::time_point nextRetry_{};
};

std::unique_ptr<FileWatcher> noticeWatcher(const std::vector<std::string>& paths, int pollSeconds) {
  WatchTable table(paths, "/", isDirectory, linkTarget);
  for (std::size_t d = 0; d < table.directoryCount(); ++d) {
    if (const std::optional<std::string_view> kind = networkKindOf(table.directory(d))) {
      return pollingFor(paths, pollingMethod(pollSeconds, PollCause::networkFileSystem, table.directory(d), *kind));
    }
  }
  const int fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (fd < 0) {
    const std::string_view limit = errno == EMFILE ? "the inotify instance limit (fs.inotify.max_user_instances)"
                                                   : "the system's limit of open files";
    return pollingFor(paths, pollingMethod(pollSeconds, PollCause::watchLimit, {}, limit));
  }
  auto watcher = std::make_unique<InotifyWatcher>(fd, std::move(table));
  if (!watcher->start()) {
    return pollingFor(paths, pollingMethod(pollSeconds, PollCause::watchLimit, {},
                                           "the inotify watch limit (fs.inotify.max_user_watches)"));
  }
  return watcher;
}

#else

std::unique_ptr<FileWatcher> noticeWatcher(const std::vector<std::string>& paths, int pollSeconds) {
  return pollingFor(paths, pollingMethod(pollSeconds, PollCause::noNotices, {}, "this system"));
}

#endif

}  // namespace

std::unique_ptr<FileStamps> hostFileStamps() { return std::make_unique<PosixFileStamps>(); }

std::unique_ptr<FileWatcher> openFileWatcher(const WatchRequest& request) {
  if (request.pollSeconds) {
    return pollingFor(request.paths, pollingMethod(*request.pollSeconds, PollCause::asked));
  }
  return noticeWatcher(request.paths, defaultPollSeconds);
}

}  // namespace webtally
