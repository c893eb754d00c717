#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace webtally {

// The host directory that holds drive `letter` ("A".."Z") of DOS names, or
// nothing (or an empty text) when the drive is not mapped on this machine.
using DriveRoots = std::function<std::optional<std::string>(char letter)>;

enum class EntryKind { none, file, directory };

// What name resolution needs to know about a host file tree, whose paths are
// POSIX-style ("/" separated; relative paths are relative to the current
// directory, listed as ".").
class DirectoryView {
 public:
  virtual ~DirectoryView() = default;
  // The kind of the entry at `path`, following symbolic links.
  virtual EntryKind kind(const std::string& path) const = 0;
  // The names in directory `path`, without "." and "..".
  virtual std::vector<std::string> entries(const std::string& path) const = 0;
};

// The host path of an existing entry named by a DOS-style name, or nothing
// when some component (or the drive) cannot be found. A name holding a NUL
// byte resolves to nothing, for reading or for creating.
std::optional<std::string> resolveExisting(const std::string& dosName, const DirectoryView& view,
                                           const DriveRoots& drives);

// The host path under which a file named `dosName` is to be created: the
// directories must exist; the last component is the existing entry that
// matches it (in any letter case), or the component as written.
std::optional<std::string> resolveForCreate(const std::string& dosName, const DirectoryView& view,
                                            const DriveRoots& drives);

// What to do about a name that starts with a drive that is not mapped:
// "drive C: is not mapped: set WEBTALLY_DRIVE_C to the directory that holds
// drive C", the same words wherever it is said.
std::string unmappedDriveAdvice(const std::string& name);

// A host path without its "." components, which name the directory they
// are in: "/srv/bbs/./DATA" is "/srv/bbs/DATA" and "/srv/bbs/." is
// "/srv/bbs". A leading "./" and "." alone stay; ".." is kept, as a link
// may lead it elsewhere than the name's parent.
std::string withoutDotComponents(std::string path);

// Where `dosName` is on this machine, for telling the sysop: the host path
// of the existing entry it names; failing that, the host path it would be
// created at; failing that, the name spelled as a host path (a mapped drive
// replaced by its directory, "\" turned into "/"). Nothing when it starts
// with a drive that is not mapped. Without "." components.
std::optional<std::string> hostPathOf(const std::string& dosName, const DirectoryView& view, const DriveRoots& drives);

// The name tested when asking whether `dosName` is a directory: one trailing
// separator dropped and "\." appended, so "C:\WEB\" and "C:\WEB" both test
// "C:\WEB\." and an empty name tests the root.
std::string directoryProbeName(const std::string& dosName);

// The name as a DOS program wrote it, in code page 437, spelled in UTF-8:
// so it appears on a Linux file system mounted or copied with that code
// page, and so a name typed in the settings editor ("pag\x82s") finds the
// directory made on this machine ("pagés"). Nothing for a name of ASCII
// alone, which reads the same both ways. Name resolution tries it for
// each component not found as stored.
std::optional<std::string> cp437AsUtf8(const std::string& name);

// The components of a name split at "\\" and "/", empty ones (doubled or
// trailing separators) left out. A drive letter stays in the first one.
std::vector<std::string> splitComponents(const std::string& text);

// The components with each ".." taking away the one before it (and any
// "." between them) and one with none before it dropped, as DOS reads a
// name from a drive's root: the name never leads above the directory it
// starts in (C:\..\DATA is C:\DATA). Names on a drive are resolved so.
std::vector<std::string> withoutClimbing(const std::vector<std::string>& components);

// True when `name` holds a NUL byte, which no host name can.
bool holdsNul(const std::string& name);

// Equal when the two texts differ at most in ASCII letter case.
bool equalIgnoringAsciiCase(const std::string& a, const std::string& b);

}  // namespace webtally
