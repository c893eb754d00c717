#pragma once

#include <cstdint>
#include <memory>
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
// commit() removes its temporary file.
class OutputFile {
 public:
  virtual ~OutputFile() = default;
  virtual void write(std::string_view bytes) = 0;
  // Flushes, closes and renames the temporary file over the target.
  virtual void commit() = 0;
};

// The program's view of the file system. Names are DOS-style: "\" and "/"
// both separate components, a leading drive "X:" maps to the directory in
// WEBTALLY_DRIVE_X, and each component matches an entry exactly or, failing
// that, without regard to ASCII letter case.
class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // True when the name is an existing entry that is not a directory.
  virtual bool fileExists(const std::string& name) = 0;
  // True when the name is an existing directory.
  virtual bool directoryExists(const std::string& name) = 0;
  // Opens an existing file read-only.
  virtual std::unique_ptr<InputFile> openRead(const std::string& name) = 0;
  // Starts writing the file `name` as a whole (see OutputFile). An existing
  // entry whose name differs only in letter case is the one replaced.
  virtual std::unique_ptr<OutputFile> createReplacing(const std::string& name) = 0;
  // Makes the directory `name` inside an existing one. Failures, an
  // existing entry of that name among them, throw the I/O failure report.
  virtual void createDirectory(const std::string& name) = 0;
};

}  // namespace webtally
