#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <dirent.h>
#if defined(__linux__)
#include <linux/fs.h>
#endif
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "base/console_text.h"
#include "base/dos_path.h"
#include "base/process_exit.h"
#include "platform/compare_first_writer.h"
#include "platform/file_names.h"
#include "platform/file_watcher.h"
#include "platform/host_file_system.h"
#include "platform/posix/fd_io_posix.h"
#include "platform/posix/temp_file_guard_posix.h"

namespace webtally {
namespace {

// The DOS-style number of the failure report for an errno value; `fallback`
// is the operation's own number (read error, write error, ...).
int dosNumberFor(int err, int fallback) {
  switch (err) {
    case ENOENT:
      return dos_error::fileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return dos_error::pathNotFound;
    case EMFILE:
    case ENFILE:
      return dos_error::tooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
      return dos_error::accessDenied;
    default:
      return fallback;
  }
}

[[noreturn]] void failWithErrno(int err, int fallback, const std::string& operation, const std::string& name) {
  throw ioFailure(dosNumberFor(err, fallback), operation + " of " + name + " (" + std::strerror(err) + ")");
}

class PosixDirectoryView : public DirectoryView {
 public:
  EntryKind kind(const std::string& path) const override {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return EntryKind::none;
    return S_ISDIR(st.st_mode) ? EntryKind::directory : EntryKind::file;
  }

  // An unreadable directory simply offers no other spellings.
  std::vector<std::string> entries(const std::string& path) const override { return directoryNames(path); }
};

class PosixInputFile : public InputFile {
 public:
  PosixInputFile(int fd, std::string name) : fd_(fd), name_(std::move(name)) {}
  ~PosixInputFile() override { ::close(fd_); }
  PosixInputFile(const PosixInputFile&) = delete;
  PosixInputFile& operator=(const PosixInputFile&) = delete;

  std::uint64_t size() override {
    struct stat st {};
    if (::fstat(fd_, &st) != 0) failWithErrno(errno, dos_error::readError, "size", name_);
    return static_cast<std::uint64_t>(st.st_size);
  }

  std::size_t readAt(std::uint64_t offset, std::span<std::uint8_t> out) override {
    std::size_t done = 0;
    while (done < out.size()) {
      const ssize_t got = ::pread(fd_, out.data() + done, out.size() - done, static_cast<off_t>(offset + done));
      if (got < 0) {
        if (errno == EINTR) continue;
        failWithErrno(errno, dos_error::readError, "read", name_);
      }
      if (got == 0) break;
      done += static_cast<std::size_t>(got);
    }
    return done;
  }

 private:
  int fd_;
  std::string name_;
};

// Opens a directory only to make, rename and remove entries in it. The
// temporary file is then made under a short name relative to it, so a page
// whose path comes close to the system's limit can still be written.
int openDirectory(const std::string& path) {
#if defined(O_PATH)
  return ::open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
#elif defined(O_SEARCH)
  return ::open(path.c_str(), O_SEARCH | O_DIRECTORY | O_CLOEXEC);
#else
  return ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
#endif
}

// A hidden name of fixed length whose random letters nobody can foresee: in a
// directory others may write, names they could guess from the process id
// and a counter could all be taken in advance.
std::string randomTemporaryName() {
  std::uint64_t bits = 0;
  if (::getentropy(&bits, sizeof bits) != 0) {
    // Without the system's randomness the name still changes from try to
    // try; a name taken is then only another try.
    static std::uint64_t fallback = 0;
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    bits = (static_cast<std::uint64_t>(now.tv_nsec) << 20) ^ static_cast<std::uint64_t>(now.tv_sec) ^
           (static_cast<std::uint64_t>(::getpid()) << 40) ^ (++fallback * 0x9E3779B97F4A7C15ULL);
  }
  return temporaryNameOf(bits);
}

// Removes the temporary files of this program's own name pattern that a
// run ended by SIGKILL or a power cut left in the directory `dirPath`
// (descriptor `dirFd`): regular files of this user (any, for root) last
// written more than a day ago, so that a run still writing one is never
// disturbed. Nothing else in the directory is touched; a file that cannot
// be removed is left.
void removeStaleTemporaryFiles(int dirFd, const std::string& dirPath) {
  constexpr time_t kDay = 24 * 60 * 60;
  DIR* dir = ::opendir(dirPath.c_str());
  if (dir == nullptr) return;
  std::vector<std::string> stale;
  const time_t now = ::time(nullptr);
  const uid_t me = ::geteuid();
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (!isTemporaryName(name)) continue;
    struct stat st {};
    if (::fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
    if (me != 0 && st.st_uid != me) continue;
    if (now - st.st_mtime > kDay) stale.push_back(name);
  }
  ::closedir(dir);
  for (const std::string& name : stale) ::unlinkat(dirFd, name.c_str(), 0);
}

// A temporary file just made: its descriptor, its name in its directory and
// its whole path.
struct TemporaryFile {
  // Holds the file for the signals that end the process (they remove it).
  TempFileGuard guard;
  int fd = -1;
  std::string name;
  std::string path;
};

// Makes a new, empty temporary file in the directory `dirFd` (host path
// `dirPath`), mode 0666 less the umask. Every temporary file of the program
// comes into being here. A name already taken, by chance or by someone
// else, is never opened: another random name is tried. Gives fd -1 and
// sets errno when no file can be made.
TemporaryFile makeTemporaryFile(int dirFd, const std::string& dirPath) {
  constexpr int kTries = 100;
  for (int attempt = 0; attempt < kTries; ++attempt) {
    TemporaryFile temp;
    temp.name = randomTemporaryName();
    temp.fd = temp.guard.openAt(dirFd, temp.name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (temp.fd >= 0) {
      temp.path = dirPath + "/" + temp.name;
      return temp;
    }
    if (errno != EEXIST) break;
  }
  return {};
}

// The regular file a page is to replace, held open from the moment the
// page is begun: the page is compared with it, and the first bytes of a
// page that differs are copied from it (see CompareFirstWriter). None (no
// descriptor) where there is no such file, or this user may not read it.
class OldFile {
 public:
  OldFile(int dirFd, const std::string& name)
      : fd_(::openat(dirFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)) {
    if (fd_ >= 0 && (::fstat(fd_, &opened_) != 0 || !S_ISREG(opened_.st_mode))) close();
  }
  ~OldFile() { close(); }
  OldFile(const OldFile&) = delete;
  OldFile& operator=(const OldFile&) = delete;

  int descriptor() const { return fd_; }

  // Its size as it was opened; nothing where there is no old file.
  std::optional<std::uint64_t> size() const {
    if (fd_ < 0) return std::nullopt;
    return static_cast<std::uint64_t>(opened_.st_size);
  }

  // Whether its size and modification time are still those it was
  // opened with.
  bool asOpened() const {
    struct stat now {};
    return fd_ >= 0 && ::fstat(fd_, &now) == 0 && now.st_size == opened_.st_size &&
           now.st_mtim.tv_sec == opened_.st_mtim.tv_sec && now.st_mtim.tv_nsec == opened_.st_mtim.tv_nsec;
  }

  // Whether it is still the entry `name` of `dirFd`.
  bool isEntry(int dirFd, const std::string& name) const {
    struct stat there {};
    return fd_ >= 0 && ::fstatat(dirFd, name.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0 &&
           there.st_dev == opened_.st_dev && there.st_ino == opened_.st_ino;
  }

  void close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
  struct stat opened_ {};
};

class PosixOutputFile : public OutputFile, private ReplacementFiles {
 public:
  PosixOutputFile(int dirFd, TemporaryFile temp, std::string targetName, std::string name)
      : dirFd_(dirFd),
        temp_(std::move(temp)),
        targetName_(std::move(targetName)),
        name_(std::move(name)),
        old_(dirFd_, targetName_),
        writer_(*this, old_.size(), name_) {}

  ~PosixOutputFile() override {
    if (temp_.fd >= 0) ::close(temp_.fd);
    temp_.guard.remove();  // nothing once it is renamed
    ::close(dirFd_);
  }
  PosixOutputFile(const PosixOutputFile&) = delete;
  PosixOutputFile& operator=(const PosixOutputFile&) = delete;

  int descriptor() const { return temp_.fd; }

  std::optional<std::string> ownershipLost() const override { return ownershipLost_; }
  void setOwnershipLost(std::optional<std::string> lost) { ownershipLost_ = std::move(lost); }

  // Callers write in large blocks: each is compared with the old file,
  // or written straight to the temporary file once the page differs.
  void write(std::string_view bytes) override {
    writer_.write(bytes);
    // While the file may yet come out as the old one, nothing of it goes to
    // the disk.
    if (!writer_.comparing()) startWriteBack();
  }

  void commit() override {
    if (writer_.finish()) {
      if (old_.isEntry(dirFd_, targetName_)) {
        // A file that comes out as the one already there leaves that one
        // alone, its inode, its times and its blocks, and whatever watches
        // the directory (a web cache, rsync) sees no change. The temporary
        // file, which holds nothing, is removed, and with it any owner it
        // could not take.
        ::close(temp_.fd);
        temp_.fd = -1;
        temp_.guard.remove();
        ownershipLost_.reset();
        return;
      }
      // The name leads to another file by now (another run replaced it):
      // the bytes compared, still those of the file held open, replace it.
      writer_.writeOut();
    }
    old_.close();
    // The new content must be on disk before it replaces the old one, or a
    // crash right after the rename could leave an empty file behind.
    if (::fsync(temp_.fd) != 0 && errno != EINVAL) failWithErrno(errno, dos_error::writeError, "write", name_);
    const int fd = temp_.fd;
    temp_.fd = -1;
    if (::close(fd) != 0) failWithErrno(errno, dos_error::writeError, "close", name_);
    if (temp_.guard.renameTo(targetName_) != 0) failWithErrno(errno, dos_error::writeError, "rename", name_);
  }

 private:
  bool readOld(std::span<char> into, std::uint64_t at) override {
    std::size_t done = 0;
    while (done < into.size()) {
      const ssize_t got =
          ::pread(old_.descriptor(), into.data() + done, into.size() - done, static_cast<off_t>(at + done));
      if (got < 0) {
        if (errno == EINTR) continue;
        failWithErrno(errno, dos_error::readError, "read", name_);
      }
      if (got == 0) return false;
      done += static_cast<std::size_t>(got);
    }
    return true;
  }

  bool oldAsOpened() override { return old_.asOpened(); }

  void writeNew(std::string_view bytes) override {
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t put = ::write(temp_.fd, bytes.data() + done, bytes.size() - done);
      if (put < 0) {
        if (errno == EINTR) continue;
        failWithErrno(errno, dos_error::writeError, "write", name_);
      }
      done += static_cast<std::size_t>(put);
    }
    written_ += static_cast<off_t>(bytes.size());
  }

  // The first bytes of a page that differs from the old one late, copied
  // within the kernel: no pass through this process, and on a file system
  // that shares blocks, no copy at all. Where the kernel refuses
  // (EXDEV, ENOSYS, EINVAL, EOPNOTSUPP, ...), fails or copies short, the
  // plain copy does the rest and reports what fails as a write would.
  std::uint64_t copyOldInKernel(std::uint64_t at, std::uint64_t length) override {
#ifdef __linux__
    std::uint64_t done = 0;
    auto from = static_cast<off64_t>(at);
    while (done < length) {
      // From the old file's offset given, to the temporary file's own
      // position, which later writes go on from.
      const ssize_t put = ::copy_file_range(old_.descriptor(), &from, temp_.fd, nullptr, length - done, 0);
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) break;
      done += static_cast<std::uint64_t>(put);
      written_ += static_cast<off_t>(put);
    }
    return done;
#else
    (void)at;
    (void)length;
    return 0;
#endif
  }

  void releaseOld() override { old_.close(); }

  // Hands what was written so far to the disk without waiting for it, a
  // few megabytes at a time: the disk then works while the rest of the page
  // is made, and commit's flush has little left to do. Where the system
  // cannot do this, the flush does it all, as before.
  void startWriteBack() {
#ifdef __linux__
    constexpr off_t kStep = 8 << 20;
    const off_t end = written_;
    if (end - writtenBack_ < kStep) return;
    ::sync_file_range(temp_.fd, writtenBack_, end - writtenBack_, SYNC_FILE_RANGE_WRITE);
    writtenBack_ = end;
#endif
  }

  int dirFd_;
  // Holds the temporary file until it is renamed: dropped before that, or
  // ended by a signal, the output removes it.
  TemporaryFile temp_;
  // The name of the file replaced, in the directory of dirFd_.
  std::string targetName_;
  std::string name_;
  // The bytes in the temporary file.
  off_t written_ = 0;
  off_t writtenBack_ = 0;
  std::optional<std::string> ownershipLost_;
  OldFile old_;
  CompareFirstWriter writer_;
};

std::string directoryOf(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string baseNameOf(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// What the symbolic link at `path` holds.
std::string linkText(const std::string& path, const std::string& name) {
  for (std::size_t room = 256;; room *= 2) {
    std::string text(room, '\0');
    const ssize_t got = ::readlink(path.c_str(), text.data(), room);
    if (got < 0) failWithErrno(errno, dos_error::writeError, "create", name);
    if (static_cast<std::size_t>(got) < room) {
      text.resize(static_cast<std::size_t>(got));
      return text;
    }
  }
}

// The path a chain of symbolic links starting at `path` ends at: `path`
// itself when it is no link. The end need not exist: a dangling link is
// written where it points, as opening it for writing would.
std::string endOfLinks(std::string path, const std::string& name) {
  // As many links as the system itself follows in one name.
  constexpr int kMostLinks = 40;
  for (int hops = 0; hops < kMostLinks; ++hops) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    const std::string target = linkText(path, name);
    if (target.empty()) return path;
    path = target.front() == '/' ? target : directoryOf(path) + "/" + target;
  }
  failWithErrno(ELOOP, dos_error::writeError, "create", name);
}

// The user this process runs as: by name, or by number where the system
// has no name for it.
std::string userName() {
  const uid_t uid = ::geteuid();
  if (const passwd* entry = ::getpwuid(uid); entry != nullptr && entry->pw_name != nullptr) return entry->pw_name;
  return std::to_string(uid);
}

// The hint for a directory `hostDir` whose permissions refused a new entry:
// which user was refused, and where it needs to write. A cron job often
// runs as another user than the one who set the directory up.
// A host path told from the root, for a hint read elsewhere (a mail from
// cron).
std::string fromTheRoot(const std::string& hostPath) {
  std::string path = hostPath;
  while (path.starts_with("./")) path.erase(0, 2);
  if (path.empty() || path.front() != '/') {
    char cwd[4096];
    if (::getcwd(cwd, sizeof cwd) != nullptr) {
      path = std::string(cwd) + (path.empty() || path == "." ? "" : "/" + path);
    }
  }
  return path;
}

ConsoleText writeAccessHint(const std::string& hostDir) {
  const std::string user = userName();
  return ConsoleText("`7running as user ")
      .literal(user)
      .coloured(", who may not write in ")
      .host(fromTheRoot(hostDir))
      .coloured(": give ")
      .literal(user)
      .coloured(" write access to it (chown or chmod), or run as a user who has it");
}

// The hint for a file `hostFile` that this user may not open: the board's
// files are often the BBS user's, and a cron job runs as another.
ConsoleText readAccessHint(const std::string& hostFile) {
  const std::string user = userName();
  return ConsoleText("`7running as user ")
      .literal(user)
      .coloured(", who may not read ")
      .host(fromTheRoot(hostFile))
      .coloured(": give ")
      .literal(user)
      .coloured(" read access to it (chmod, or a group of that user), or run as a user who has it");
}

bool permissionRefused(int err) { return err == EACCES || err == EPERM; }

// "www-data (33)": a user's name and number, or the number alone.
std::string userWords(uid_t uid) {
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  const std::string number = "(" + std::to_string(uid) + ")";
  if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr) {
    return std::string(found->pw_name) + " " + number;
  }
  return "user " + number;
}

std::string groupWords(gid_t gid) {
  std::vector<char> buffer(16384);
  group entry{};
  group* found = nullptr;
  const std::string number = "(" + std::to_string(gid) + ")";
  if (::getgrgid_r(gid, &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr) {
    return std::string(found->gr_name) + " " + number;
  }
  return "group " + number;
}

// Gives the new file `fd` the owner and group of the file it replaces
// (`old`), so that a page a web server reads through its group, or a
// settings file of another user, stays theirs. Root may set both; another
// user may keep the group when a member of it. What the system refuses is
// given back in words for a warning: the file is still replaced.
std::optional<std::string> keepOwnerAndGroup(int fd, const struct stat& old) {
  struct stat made {};
  if (::fstat(fd, &made) != 0) return std::nullopt;
  if (made.st_uid == old.st_uid && made.st_gid == old.st_gid) return std::nullopt;
  if (::fchown(fd, old.st_uid, old.st_gid) == 0) return std::nullopt;
  // Not allowed to give the file away: keep at least the group.
  if (made.st_gid != old.st_gid) ::fchown(fd, static_cast<uid_t>(-1), old.st_gid);
  if (::fstat(fd, &made) != 0) return std::nullopt;
  std::string lost;
  if (made.st_uid != old.st_uid) {
    lost = "its owner " + userWords(old.st_uid) + " could not be kept: the owner is now " + userWords(made.st_uid);
  }
  if (made.st_gid != old.st_gid) {
    lost += lost.empty() ? "its group " : "; its group ";
    lost += groupWords(old.st_gid) + " could not be kept: the group is now " + groupWords(made.st_gid);
  }
  if (lost.empty()) return std::nullopt;
  return lost;
}

// Why renaming a new file over the entry `base` of the directory `dirFd`
// would fail, as an errno value; 0 when nothing is known to stop it. Told
// before the new file is made, so that a page that could never replace
// the old one is not built in vain, and "webtally check" learns it too.
int replaceRefusal(int dirFd, const std::string& base, const struct stat& existing) {
  struct stat dir {};
  const uid_t me = ::geteuid();
  // In a sticky directory (such as /tmp) only the file's owner, the
  // directory's owner or root may replace a file.
  if (me != 0 && ::fstat(dirFd, &dir) == 0 && (dir.st_mode & S_ISVTX) != 0 && existing.st_uid != me &&
      dir.st_uid != me) {
    return EPERM;
  }
#if defined(__linux__) && defined(FS_IOC_GETFLAGS)
  // An immutable or append-only file (chattr +i, +a) cannot be replaced,
  // not even by root. A file this user may not read is left to the rename.
  if (S_ISREG(existing.st_mode)) {
    const int fd = ::openat(dirFd, base.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    if (fd >= 0) {
      int flags = 0;
      const bool fixed = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 && (flags & (FS_IMMUTABLE_FL | FS_APPEND_FL)) != 0;
      ::close(fd);
      if (fixed) return EPERM;
    }
  }
#else
  (void)base;
#endif
  return 0;
}

// The report of a page or settings file that could not be begun because
// no file could be made in its directory `where` (`hostDir` on this
// machine): the page's own name would not tell the sysop that the directory
// refused, or why.
[[noreturn]] void failToCreateIn(int err, const std::string& where, const std::string& hostDir,
                                 const std::string& name) {
  ProcessExit failure =
      ioFailure(dosNumberFor(err, dos_error::writeError),
                "create of " + name + " (can't create a file in " + where + ": " + std::strerror(err) + ")");
  if (permissionRefused(err)) failure.withHint(writeAccessHint(hostDir));
  throw failure;
}

}  // namespace

HostFileSystem::HostFileSystem(const Environment& env) : env_(env) {}

bool HostFileSystem::fileExists(const std::string& name) {
  PosixDirectoryView view;
  auto path = resolveExisting(name, view, driveRootsOf(env_));
  struct stat st {};
  return path && ::stat(path->c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool HostFileSystem::directoryExists(const std::string& name) {
  PosixDirectoryView view;
  auto path = resolveExisting(directoryProbeName(name), view, driveRootsOf(env_));
  return path && view.kind(*path) == EntryKind::directory;
}

bool HostFileSystem::deniesSearch(const std::string& name) {
  std::string trimmed = name;
  while (trimmed.size() > 1 && (trimmed.back() == '\\' || trimmed.back() == '/')) trimmed.pop_back();
  PosixDirectoryView view;
  // The directory's own entry is found through its parent; only a look
  // inside it needs its search permission.
  auto path = resolveExisting(trimmed, view, driveRootsOf(env_));
  struct stat st {};
  if (!path || ::stat(path->c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  return ::faccessat(AT_FDCWD, path->c_str(), X_OK, AT_EACCESS) != 0 && errno == EACCES;
}

namespace {

// Opens the regular file at `path` for reading; `noFollow` refuses a
// symbolic link at the name itself.
std::unique_ptr<InputFile> openForReading(const std::string& path, const std::string& name, bool noFollow) {
  // Without O_NONBLOCK a FIFO would hold the run until someone writes to
  // it; what is opened is checked before anything is read.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (noFollow ? O_NOFOLLOW : 0));
  if (fd < 0 && noFollow && errno == ELOOP) {
    throw ioFailure(dos_error::accessDenied, "open of " + name + " (a symbolic link)");
  }
  if (fd < 0) {
    const int err = errno;
    if (!permissionRefused(err)) failWithErrno(err, dos_error::accessDenied, "open", name);
    throw ioFailure(dos_error::accessDenied, "open of " + name + " (" + std::strerror(err) + ")")
        .withHint(readAccessHint(path));
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    const int err = errno;
    ::close(fd);
    failWithErrno(err, dos_error::accessDenied, "open", name);
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    // A device such as /dev/zero would never end, a directory cannot be
    // read: neither is a file of the BBS.
    throw ioFailure(dos_error::accessDenied, "open of " + name + " (not a regular file)");
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return std::make_unique<PosixInputFile>(fd, name);
}

class PosixFileLock : public FileLock {
 public:
  explicit PosixFileLock(int fd) : fd_(fd) {}
  ~PosixFileLock() override { ::close(fd_); }
  PosixFileLock(const PosixFileLock&) = delete;
  PosixFileLock& operator=(const PosixFileLock&) = delete;

 private:
  int fd_;
};

}  // namespace

std::unique_ptr<InputFile> HostFileSystem::openRead(const std::string& name) {
  PosixDirectoryView view;
  auto path = resolveExisting(name, view, driveRootsOf(env_));
  if (!path) throw ioFailure(dos_error::fileNotFound, "open of " + name + " (not found)");
  return openForReading(*path, name, false);
}

std::unique_ptr<InputFile> HostFileSystem::openReadNoLink(const std::string& name) {
  PosixDirectoryView view;
  auto path = resolveExisting(name, view, driveRootsOf(env_));
  if (!path) throw ioFailure(dos_error::fileNotFound, "open of " + name + " (not found)");
  return openForReading(*path, name, true);
}

bool HostFileSystem::isSymbolicLink(const std::string& name) {
  if (holdsNul(name)) return false;
  PosixDirectoryView view;
  // The directory is found as usual; the entry itself is looked at.
  auto path = resolveForCreate(name, view, driveRootsOf(env_));
  struct stat st {};
  return path && ::lstat(path->c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

void HostFileSystem::deleteFile(const std::string& name) {
  refuseNulInName(name, "delete");
  PosixDirectoryView view;
  auto path = resolveForCreate(name, view, driveRootsOf(env_));
  struct stat st {};
  if (!path || ::lstat(path->c_str(), &st) != 0 || S_ISDIR(st.st_mode)) {
    throw ioFailure(dos_error::fileNotFound, "delete of " + name + " (not found)");
  }
  if (::unlink(path->c_str()) != 0) failWithErrno(errno, dos_error::accessDenied, "delete", name);
}

std::unique_ptr<FileLock> HostFileSystem::lockExclusive(const std::string& name, std::chrono::milliseconds wait) {
  refuseNulInName(name, "lock");
  PosixDirectoryView view;
  auto path = resolveForCreate(name, view, driveRootsOf(env_));
  if (!path) throw ioFailure(dos_error::pathNotFound, "lock of " + name + " (directory not found)");
  const int fd = ::open(path->c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600);
  if (fd < 0) failWithErrno(errno, dos_error::accessDenied, "lock", name);
  auto lock = std::make_unique<PosixFileLock>(fd);
  const auto until = std::chrono::steady_clock::now() + wait;
  for (;;) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return lock;
    if (errno != EWOULDBLOCK && errno != EINTR) failWithErrno(errno, dos_error::accessDenied, "lock", name);
    if (std::chrono::steady_clock::now() >= until) return nullptr;
    const timespec pause{0, 20 * 1000 * 1000};
    ::nanosleep(&pause, nullptr);
  }
}

std::optional<FileIdentity> HostFileSystem::identity(const std::string& name) {
  PosixDirectoryView view;
  auto path = resolveExisting(name, view, driveRootsOf(env_));
  struct stat st {};
  if (!path || ::stat(path->c_str(), &st) != 0) return std::nullopt;
  return FileIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

std::optional<FileStamp> HostFileSystem::stamp(const std::string& name) {
  PosixDirectoryView view;
  const auto path = resolveExisting(name, view, driveRootsOf(env_));
  if (!path) return std::nullopt;
  return hostFileStamps()->stampOf(*path);
}

std::optional<std::string> HostFileSystem::hostPath(const std::string& name) {
  PosixDirectoryView view;
  std::optional<std::string> path = hostPathOf(name, view, driveRootsOf(env_));
  // A relative path means little in a message read elsewhere (a mail from
  // cron): it is told from the root.
  if (path && (path->empty() || path->front() != '/')) {
    std::vector<char> buffer(4096);
    if (::getcwd(buffer.data(), buffer.size()) != nullptr) {
      std::string directory(buffer.data());
      if (directory.empty() || directory.back() != '/') directory += '/';
      if (path->rfind("./", 0) == 0) path->erase(0, 2);
      path = directory + *path;
    }
  }
  return path;
}

void HostFileSystem::renameFile(const std::string& name, const std::string& newName) {
  PosixDirectoryView view;
  const auto drives = driveRootsOf(env_);
  const auto from = holdsNul(name) ? std::nullopt : resolveExisting(name, view, drives);
  if (!from || view.kind(*from) != EntryKind::file) {
    throw ioFailure(dos_error::fileNotFound, "rename of " + name + " (not found)");
  }
  const auto to = holdsNul(newName) ? std::nullopt : resolveForCreate(newName, view, drives);
  if (!to) throw ioFailure(dos_error::pathNotFound, "rename of " + name + " to " + newName + " (directory not found)");
  // A hard link and the old name's removal never replace what is there;
  // where the file system has no links, rename(2) after a look does.
  if (::link(from->c_str(), to->c_str()) == 0) {
    if (::unlink(from->c_str()) != 0) failWithErrno(errno, dos_error::accessDenied, "rename", name);
    return;
  }
  const int err = errno;
  struct stat st {};
  if (err == EEXIST || ::lstat(to->c_str(), &st) == 0) {
    throw ioFailure(dos_error::accessDenied, "rename of " + name + " to " + newName + " (File exists)");
  }
  if (::rename(from->c_str(), to->c_str()) != 0) failWithErrno(errno, dos_error::accessDenied, "rename", name);
}

void HostFileSystem::createDirectory(const std::string& name) {
  refuseNulInName(name, "mkdir");
  PosixDirectoryView view;
  auto target = resolveForCreate(withoutTrailingSeparators(name), view, driveRootsOf(env_));
  if (!target) throw ioFailure(dos_error::pathNotFound, "mkdir of " + name + " (directory not found)");
  // 0777 less the umask, as mkdir(1) makes it.
  if (::mkdir(target->c_str(), 0777) != 0) {
    const int err = errno;
    if (!permissionRefused(err)) failWithErrno(err, dos_error::accessDenied, "mkdir", name);
    throw ioFailure(dosNumberFor(err, dos_error::accessDenied), "mkdir of " + name + " (" + std::strerror(err) + ")")
        .withHint(writeAccessHint(directoryOf(*target)));
  }
}

std::unique_ptr<OutputFile> HostFileSystem::createReplacing(const std::string& name, LinkHandling links) {
  refuseNulInName(name, "create");
  PosixDirectoryView view;
  auto resolved = resolveForCreate(name, view, driveRootsOf(env_));
  if (!resolved) throw ioFailure(dos_error::pathNotFound, "create of " + name + " (directory not found)");
  const std::string target = links == LinkHandling::replaceTarget ? endOfLinks(*resolved, name) : *resolved;
  const std::string dir = directoryOf(target);
  const std::string base = baseNameOf(target);
  // The directory the sysop named, or the one a link led to.
  const std::string where = dir == directoryOf(*resolved) ? directoryWordsOf(name) : dir + "/";

  const int dirFd = openDirectory(dir);
  if (dirFd < 0) failToCreateIn(errno, where, dir, name);
  // Closes the directory on every way out but success.
  struct DirGuard {
    int fd;
    ~DirGuard() {
      if (fd >= 0) ::close(fd);
    }
  } guard{dirFd};

  // The entry itself is looked at, not what a link leads to: a page that
  // is a link is replaced by a new file, and only a regular file passes on
  // its permission bits, without set-user-ID, set-group-ID and sticky.
  bool keepMode = false;
  mode_t mode = 0;
  struct stat existing {};
  if (::fstatat(dirFd, base.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0) {
    if (S_ISDIR(existing.st_mode)) throw ioFailure(dos_error::accessDenied, "create of " + name + " (is a directory)");
    if (S_ISREG(existing.st_mode)) {
      keepMode = true;
      mode = existing.st_mode & 0777;
    }
    if (const int refusal = replaceRefusal(dirFd, base, existing)) {
      throw ioFailure(dosNumberFor(refusal, dos_error::writeError),
                      "create of " + name + " (can't replace it: " + std::strerror(refusal) + ")");
    }
  } else if (errno != ENOENT) {
    // The name itself is too long, say: reported as the page's own fault.
    failWithErrno(errno, dos_error::writeError, "create", name);
  }

  // Once per directory and run: the pages of one run share a directory,
  // and a file left by a dead run does not grow staler between them.
  if (swept_.insert(dir).second) removeStaleTemporaryFiles(dirFd, dir);
  TemporaryFile temp = makeTemporaryFile(dirFd, dir);
  if (temp.fd < 0) failToCreateIn(errno, where, dir, name);
  // From here on the output owns the directory and the temporary file, and
  // removes the file on every way out but commit.
  guard.fd = -1;
  auto out = std::make_unique<PosixOutputFile>(dirFd, std::move(temp), base, name);
  // The owner first: a change of owner may clear mode bits.
  if (keepMode) out->setOwnershipLost(keepOwnerAndGroup(out->descriptor(), existing));
  if (keepMode && ::fchmod(out->descriptor(), mode) != 0) {
    const int err = errno;
    throw ioFailure(
        dosNumberFor(err, dos_error::writeError),
        "create of " + name + " (can't set the mode of a file in " + where + ": " + std::strerror(err) + ")");
  }
  return out;
}

}  // namespace webtally
