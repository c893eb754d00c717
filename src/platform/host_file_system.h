#pragma once

#include <set>
#include <string>

#include "platform/environment.h"
#include "platform/file_system.h"

namespace webtally {

// The real file system, with DOS-style names resolved against the host's
// directories (see FileSystem).
//
// A write past the file-size limit (ulimit -f) fails like a full disk only
// once prepareProcess (platform/process.h) has run.
//
// On Windows the names are the system's own but for mapped drives, and a
// page passes on its attributes instead of permission bits (see
// file_system_win32.cpp).
class HostFileSystem : public FileSystem {
 public:
  explicit HostFileSystem(const Environment& env);

  bool fileExists(const std::string& name) override;
  bool directoryExists(const std::string& name) override;
  bool deniesSearch(const std::string& name) override;
  std::unique_ptr<InputFile> openRead(const std::string& name) override;
  std::unique_ptr<InputFile> openReadNoLink(const std::string& name) override;
  bool isSymbolicLink(const std::string& name) override;
  void deleteFile(const std::string& name) override;
  std::unique_ptr<FileLock> lockExclusive(const std::string& name, std::chrono::milliseconds wait) override;
  std::optional<FileIdentity> identity(const std::string& name) override;
  std::optional<std::string> hostPath(const std::string& name) override;
  std::unique_ptr<OutputFile> createReplacing(const std::string& name, LinkHandling links) override;
  void renameFile(const std::string& name, const std::string& newName) override;
  void createDirectory(const std::string& name) override;

 private:
  const Environment& env_;
  // The directories whose stale temporary files this run has swept
  // already (POSIX): one look per directory is enough for a run.
  std::set<std::string> swept_;
};

}  // namespace webtally
