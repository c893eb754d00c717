#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/dos_path.h"
#include "platform/environment.h"
#include "platform/file_system.h"

namespace webtally {

// An in-memory file tree for tests. Host paths are POSIX-style; relative
// names are relative to the current directory given at construction.
//
// Every open, read, create, write and commit counts as one operation;
// failOperation(k, n) makes the k-th operation from then on fail with the
// DOS error number n, as a real failing disk would.
//
// Reads of open files and writes may come from several threads at once
// (a page's rows are read on worker threads while the page is written):
// each takes the tree's lock, and the operations are counted in the order
// they take it.
class MemoryFileSystem : public FileSystem, private DirectoryView {
 public:
  explicit MemoryFileSystem(const Environment& env, std::string currentDirectory = "/");

  // Adds (or replaces) a file, creating its directories.
  void addFile(const std::string& path, std::string bytes);
  void addDirectory(const std::string& path);
  // The bytes of the file at host path `path`, if there is one.
  std::optional<std::string> contents(const std::string& path) const;
  // The same without a copy: nullptr when there is no such file; valid
  // until the tree next changes.
  const std::string* peek(const std::string& path) const;
  // Every file's host path, sorted.
  std::vector<std::string> filePaths() const;
  void failOperation(int k, int dosNumber);
  // How many times a commit replaced the file at host path `path` (a
  // commit of the bytes the file already holds leaves it alone).
  int replacements(const std::string& path) const;
  void countReplacement(const std::string& hostPath) { ++replacements_[normalise(hostPath)]; }
  int operationCount() const { return operations_; }

  bool fileExists(const std::string& name) override;
  bool directoryExists(const std::string& name) override;
  std::unique_ptr<InputFile> openRead(const std::string& name) override;
  // Each file and directory is a file of its own: the tree has no links.
  // A commit that replaces a file gives it a new identity, as on a disk;
  // addFile writes in place and keeps it.
  std::optional<FileIdentity> identity(const std::string& name) override;
  // The time of a write is a count of the tree's writes (addFile and each
  // commit that replaces a file), so that every write changes the stamp.
  std::optional<FileStamp> stamp(const std::string& name) override;
  std::optional<std::string> hostPath(const std::string& name) override {
    return hostPathOf(name, *this, driveRootsOf(env_));
  }
  // The tree has no links, so both ways of handling them are the same.
  std::unique_ptr<OutputFile> createReplacing(const std::string& name, LinkHandling links) override;
  void renameFile(const std::string& name, const std::string& newName) override;
  void deleteFile(const std::string& name) override;
  void createDirectory(const std::string& name) override;

  // Counts one operation and throws the planned failure when it is due.
  void countOperation(const std::string& operation, const std::string& name);
  // Held by a read or write for its whole work.
  std::recursive_mutex& lock() const { return mutex_; }
  // The bytes of a file to change in place; unlike addFile, no write a
  // watcher would see.
  std::string& fileBytes(const std::string& hostPath) { return files_[normalise(hostPath)]; }
  void removeFile(const std::string& hostPath);
  // Notes a write of the file at `hostPath`: a new stamp, and when
  // `replaced` (the file put in the place of the old one) a new identity.
  void noteWrite(const std::string& hostPath, bool replaced);

 private:
  EntryKind kind(const std::string& path) const override;
  std::vector<std::string> entries(const std::string& path) const override;
  std::string normalise(const std::string& path) const;

  const Environment& env_;
  std::string currentDirectory_;
  std::map<std::string, std::string> files_;
  std::set<std::string> directories_;
  mutable std::recursive_mutex mutex_;
  int operations_ = 0;
  int failAt_ = 0;
  int failNumber_ = 0;
  int tempCounter_ = 0;
  // The inode numbers handed out by identity(), by host path.
  std::map<std::string, std::uint64_t> inodes_;
  std::uint64_t lastInode_ = 0;
  // The write count of each file's last write, by host path.
  std::map<std::string, std::int64_t> written_;
  std::int64_t writes_ = 0;
  std::map<std::string, int> replacements_;
};

}  // namespace webtally
