#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/byte_source.h"

namespace webtally {

// A file opened for reading only. Failures throw the I/O failure report
// (ProcessExit) naming the file and the operation.
class InputFile : public ByteSource {
 public:
  // The file's size in bytes at the time of the call.
  virtual std::uint64_t size() = 0;
};

// A file being written as a whole. Its bytes go to a temporary file beside
// the target; commit() makes them the target's content in one step. Until
// then the target keeps its old bytes, and an output dropped without
// commit() removes its temporary file. Where the target is a regular file,
// the bytes are only compared with it while they are still its first
// bytes, and copied from it at the first difference. A target written in
// place meanwhile (its size or time changed) fails write() or commit()
// with the write error report, and stays as it is.
class OutputFile {
 public:
  virtual ~OutputFile() = default;
  virtual void write(std::string_view bytes) = 0;
  // Flushes, closes and renames the temporary file over the target. A
  // target that is a regular file holding exactly the bytes written is
  // left as it is instead (its inode, times and owner kept), and the
  // temporary file, into which nothing was written, removed.
  virtual void commit() = 0;
  // What the new file could not take over of the replaced file's owner and
  // group because the system refused it, in words for a warning ("its group
  // www-data (33) could not be kept: the group is now root (0)"); nothing
  // when it kept both, when it replaces no file, and where files have no
  // owners.
  virtual std::optional<std::string> ownershipLost() const { return std::nullopt; }
};

// Which file an entry is: two names with equal identities lead to the same
// file (the same device and inode), whatever the names.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// What tells one state of a file from another without reading it: which
// file the name leads to, its size and its modification time. A file
// rewritten in place changes its size or time; one replaced by a rename
// changes its identity.
struct FileStamp {
  FileIdentity identity;
  std::uint64_t size = 0;
  // Nanoseconds since 1970 (as fine as the file system keeps them).
  std::int64_t modified = 0;
  bool directory = false;
  friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

// What createReplacing does where the name is a symbolic link.
enum class LinkHandling {
  // The link itself is replaced by the new file; the file it leads to is
  // never written. For pages: whoever can write in the output directory
  // cannot make a run write anywhere else.
  replaceLink,
  // The file the link leads to (through every link of a chain) is
  // replaced, its temporary file made beside it, and the link stays. For
  // the settings file, which a sysop may keep elsewhere and link to.
  replaceTarget,
};

// A lock held on a lock file (see FileSystem::lockExclusive) until the
// object is dropped.
class FileLock {
 public:
  virtual ~FileLock() = default;
};

// The program's view of the file system. Names are DOS-style: "\" and "/"
// both separate components, a leading drive "X:" maps to the directory in
// WEBTALLY_DRIVE_X, and each component matches an entry exactly or, failing
// that, without regard to ASCII letter case. A name holding a NUL byte
// names nothing: it is never found and never created. Only regular files
// count as files: a directory, FIFO, device or socket is never found as
// one and never opened for reading.
class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // True when the name is an existing regular file (through links).
  virtual bool fileExists(const std::string& name) = 0;
  // True when the name is an existing directory.
  virtual bool directoryExists(const std::string& name) = 0;
  // True when `name` is a directory that is there but in which the user
  // the program runs as may not look up names (no search permission), so
  // that nothing in it can be found.
  virtual bool deniesSearch(const std::string& name) {
    (void)name;
    return false;
  }
  // Opens an existing regular file read-only. Anything else fails at once
  // (access denied for what is there but no regular file), without waiting
  // on a FIFO or device.
  virtual std::unique_ptr<InputFile> openRead(const std::string& name) = 0;
  // As openRead, but a symbolic link at `name` itself is never followed:
  // it fails as access denied, "(a symbolic link)". For state the program
  // keeps, which nobody else may make it read.
  virtual std::unique_ptr<InputFile> openReadNoLink(const std::string& name) { return openRead(name); }
  // True when the entry `name` is a symbolic link (whether or not it
  // leads anywhere).
  virtual bool isSymbolicLink(const std::string& name) {
    (void)name;
    return false;
  }
  // Removes the file (or symbolic link) `name`; failures throw the I/O
  // failure report.
  virtual void deleteFile(const std::string& name) = 0;
  // Takes an exclusive lock on the lock file `name`, made (mode 0600, never
  // through a link) if it is not there, waiting up to `wait` while another
  // process holds it: the lock, or null when the wait ran out. A lock file
  // that cannot be made or opened throws the I/O failure report. The lock
  // ends with the process that holds it.
  virtual std::unique_ptr<FileLock> lockExclusive(const std::string& name, std::chrono::milliseconds wait) {
    (void)name;
    (void)wait;
    return std::make_unique<FileLock>();
  }
  // The identity of what `name` leads to, links followed; nothing when it
  // leads nowhere.
  virtual std::optional<FileIdentity> identity(const std::string& name) = 0;
  // The stamp of what `name` leads to, links followed; nothing when it
  // leads nowhere.
  virtual std::optional<FileStamp> stamp(const std::string& name) = 0;
  // Starts writing the file `name` as a whole (see OutputFile). An existing
  // entry whose name differs only in letter case is the one replaced. A
  // regular file that is replaced passes its permission bits (0777, never
  // set-user-ID, set-group-ID or sticky), and its owner and group as far as
  // the system allows (see OutputFile::ownershipLost), to the new file; a
  // new file, or
  // one in place of anything else, gets 0666 less the umask. The temporary
  // file has a random name. When no file can be made in the directory, the
  // report says so and names the directory.
  virtual std::unique_ptr<OutputFile> createReplacing(const std::string& name, LinkHandling links) = 0;
  // Where `name` is on this machine, for messages: see hostPathOf in
  // base/dos_path.h, told from the root (a relative one from the current
  // directory). Nothing for a drive that is not mapped.
  virtual std::optional<std::string> hostPath(const std::string& name) { return name; }
  // Gives the existing regular file `name` the name `newName`, in the same
  // directory: a file set aside, never lost. An entry that is already
  // called `newName` is never replaced; that, and every other failure,
  // throws the I/O failure report.
  virtual void renameFile(const std::string& name, const std::string& newName) = 0;
  // Makes the directory `name` inside an existing one. Failures, an
  // existing entry of that name among them, throw the I/O failure report.
  virtual void createDirectory(const std::string& name) = 0;
};

}  // namespace webtally
