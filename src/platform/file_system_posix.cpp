#include "platform/file_system_posix.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/dos_path.h"
#include "base/process_exit.h"
#include "platform/temp_file_guard_posix.h"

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

  std::vector<std::string> entries(const std::string& path) const override {
    std::vector<std::string> names;
    DIR* dir = ::opendir(path.c_str());
    // An unreadable directory simply offers no other spellings.
    if (dir == nullptr) return names;
    while (const dirent* entry = ::readdir(dir)) {
      std::string name = entry->d_name;
      if (name != "." && name != "..") names.push_back(std::move(name));
    }
    ::closedir(dir);
    return names;
  }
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

class PosixOutputFile : public OutputFile {
 public:
  PosixOutputFile(int fd, TempFileGuard temp, std::string targetPath, std::string name)
      : fd_(fd), temp_(std::move(temp)), targetPath_(std::move(targetPath)), name_(std::move(name)) {}

  ~PosixOutputFile() override {
    if (fd_ >= 0) ::close(fd_);
    temp_.remove();
  }
  PosixOutputFile(const PosixOutputFile&) = delete;
  PosixOutputFile& operator=(const PosixOutputFile&) = delete;

  // Writes go straight to the temporary file; callers write in large blocks.
  void write(std::string_view bytes) override {
    writeAll(bytes);
    startWriteBack();
  }

  void commit() override {
    // The new content must be on disk before it replaces the old one, or a
    // crash right after the rename could leave an empty file behind.
    if (::fsync(fd_) != 0 && errno != EINVAL) failWithErrno(errno, dos_error::writeError, "write", name_);
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) failWithErrno(errno, dos_error::writeError, "close", name_);
    if (temp_.renameTo(targetPath_) != 0) failWithErrno(errno, dos_error::writeError, "rename", name_);
  }

 private:
  void writeAll(std::string_view bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t put = ::write(fd_, bytes.data() + done, bytes.size() - done);
      if (put < 0) {
        if (errno == EINTR) continue;
        failWithErrno(errno, dos_error::writeError, "write", name_);
      }
      done += static_cast<std::size_t>(put);
    }
    written_ += static_cast<off_t>(bytes.size());
  }

  // Hands what was written so far to the disk without waiting for it, a
  // few megabytes at a time: the disk then works while the rest of the page
  // is made, and commit's flush has little left to do. Where the system
  // cannot do this, the flush does it all, as before.
  void startWriteBack() {
#ifdef __linux__
    constexpr off_t kStep = 8 << 20;
    const off_t end = written_;
    if (end - writtenBack_ < kStep) return;
    ::sync_file_range(fd_, writtenBack_, end - writtenBack_, SYNC_FILE_RANGE_WRITE);
    writtenBack_ = end;
#endif
  }

  int fd_;
  // Holds the temporary file until it is renamed: dropped before that, or
  // ended by a signal, the output removes it.
  TempFileGuard temp_;
  std::string targetPath_;
  std::string name_;
  off_t written_ = 0;
  off_t writtenBack_ = 0;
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

}  // namespace

PosixFileSystem::PosixFileSystem(const Environment& env) : env_(env) {}

bool PosixFileSystem::fileExists(const std::string& name) {
  PosixDirectoryView view;
  auto path = resolveExisting(name, view, driveRootsOf(env_));
  return path && view.kind(*path) == EntryKind::file;
}

bool PosixFileSystem::directoryExists(const std::string& name) {
  PosixDirectoryView view;
  auto path = resolveExisting(directoryProbeName(name), view, driveRootsOf(env_));
  return path && view.kind(*path) == EntryKind::directory;
}

std::unique_ptr<InputFile> PosixFileSystem::openRead(const std::string& name) {
  PosixDirectoryView view;
  auto path = resolveExisting(name, view, driveRootsOf(env_));
  if (!path) throw ioFailure(dos_error::fileNotFound, "open of " + name + " (not found)");
  const int fd = ::open(path->c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) failWithErrno(errno, dos_error::accessDenied, "open", name);
  return std::make_unique<PosixInputFile>(fd, name);
}

void PosixFileSystem::createDirectory(const std::string& name) {
  PosixDirectoryView view;
  // A trailing separator names the same directory.
  std::string trimmed = name;
  while (trimmed.size() > 1 && (trimmed.back() == '\\' || trimmed.back() == '/')) trimmed.pop_back();
  auto target = resolveForCreate(trimmed, view, driveRootsOf(env_));
  if (!target) throw ioFailure(dos_error::pathNotFound, "mkdir of " + name + " (directory not found)");
  // 0777 less the umask, as mkdir(1) makes it.
  if (::mkdir(target->c_str(), 0777) != 0) failWithErrno(errno, dos_error::accessDenied, "mkdir", name);
}

std::unique_ptr<OutputFile> PosixFileSystem::createReplacing(const std::string& name) {
  PosixDirectoryView view;
  auto target = resolveForCreate(name, view, driveRootsOf(env_));
  if (!target) throw ioFailure(dos_error::pathNotFound, "create of " + name + " (directory not found)");

  // A replaced file keeps its permission bits, so a page the web server may
  // read stays readable; a new one gets the usual 0666 less the umask.
  mode_t mode = 0666;
  bool keepMode = false;
  struct stat existing {};
  if (::stat(target->c_str(), &existing) == 0) {
    if (S_ISDIR(existing.st_mode)) throw ioFailure(dos_error::accessDenied, "create of " + name + " (is a directory)");
    mode = existing.st_mode & 07777;
    keepMode = true;
  }

  const std::string dir = directoryOf(*target);
  const std::string base = baseNameOf(*target);
  for (int attempt = 0;; ++attempt) {
    const std::string temp =
        dir + "/." + base + "." + std::to_string(::getpid()) + "." + std::to_string(++tempCounter_) + ".tmp";
    TempFileGuard guard;
    const int fd = guard.open(temp, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
      if (errno == EEXIST && attempt < 100) continue;
      failWithErrno(errno, dos_error::writeError, "create", name);
    }
    if (keepMode && ::fchmod(fd, mode) != 0) {
      const int err = errno;
      ::close(fd);
      guard.remove();
      failWithErrno(err, dos_error::writeError, "create", name);
    }
    return std::make_unique<PosixOutputFile>(fd, std::move(guard), *target, name);
  }
}

}  // namespace webtally
