/*
 * Holds a whole file tree in memory, so that code written against the file system interface runs
 * without a disk. Names given by callers are resolved against the drive roots of the environment
 * and then normalised to one absolute path, which is the key of the tables of bytes, identities
 * and write stamps. Output gathers in a temporary entry beside its target and takes the target's
 * place on commit. Opens, reads, writes, commits, renames, deletes and directory creations pass
 * through one counter first, where a scripted failure can stop them before they change anything.
 */
#include "support/memory_file_system.h"

#include <algorithm>
#include <cstring>

#include "base/process_exit.h"

namespace webtally {
namespace {

// Keeps the path instead of the bytes, so each call looks the file up again; once the file is
// removed, its size is 0 and reads return nothing. The name is kept as the caller gave it, for
// failure messages.
class MemoryInputFile : public InputFile {
 public:
  MemoryInputFile(MemoryFileSystem& fs, std::string hostPath, std::string name)
      : fs_(fs), hostPath_(std::move(hostPath)), name_(std::move(name)) {}

  std::uint64_t size() override {
    const std::string* bytes = fs_.peek(hostPath_);
    return bytes != nullptr ? bytes->size() : 0;
  }

  std::size_t readAt(std::uint64_t offset, std::span<std::uint8_t> out) override {
    // Held from the lookup to the end of the copy, because peek() points straight into the stored
    // bytes.
    const std::lock_guard hold(fs_.lock());
    fs_.countOperation("read", name_);
    // Reads see the file as it is now, so a test can grow it while it is open.
    const std::string* bytes = fs_.peek(hostPath_);
    // Must come before the subtraction below, which is unsigned and would wrap for an offset past
    // the end. With 10 bytes stored and room for 4, offset 8 gives 2 bytes and offset 10 gives 0.
    if (bytes == nullptr || offset >= bytes->size()) return 0;
    const std::size_t n = std::min<std::size_t>(out.size(), bytes->size() - offset);
    std::memcpy(out.data(), bytes->data() + offset, n);
    return n;
  }

 private:
  MemoryFileSystem& fs_;
  std::string hostPath_;
  std::string name_;
};

// The previous target stays readable until commit(). An output destroyed without a commit, or
// whose commit failed at the counter, takes its temporary entry with it.
class MemoryOutputFile : public OutputFile {
 public:
  MemoryOutputFile(MemoryFileSystem& fs, std::string tempPath, std::string targetPath, std::string name)
      : fs_(fs), tempPath_(std::move(tempPath)), targetPath_(std::move(targetPath)), name_(std::move(name)) {
    // Makes the temporary entry at once, so an output that is never written to still commits as an
    // empty file.
    fs_.fileBytes(tempPath_);
  }
  ~MemoryOutputFile() override {
    if (!committed_) fs_.removeFile(tempPath_);
  }
  MemoryOutputFile(const MemoryOutputFile&) = delete;
  MemoryOutputFile& operator=(const MemoryOutputFile&) = delete;

  void write(std::string_view bytes) override {
    const std::lock_guard hold(fs_.lock());
    fs_.countOperation("write", name_);
    fs_.fileBytes(tempPath_).append(bytes);
  }

  void commit() override {
    fs_.countOperation("commit", name_);
    // The bytes are moved out before the entry is removed, since removal destroys the string they
    // live in.
    std::string bytes = std::move(fs_.fileBytes(tempPath_));
    fs_.removeFile(tempPath_);
    committed_ = true;
    // As on a disk: a file that already holds these bytes is left alone.
    if (const std::string* old = fs_.peek(targetPath_); old != nullptr && *old == bytes) return;
    // Reached only when the bytes differ or the target is new. An unchanged target therefore keeps
    // its stamp and identity and adds nothing to replacements().
    fs_.fileBytes(targetPath_) = std::move(bytes);
    fs_.noteWrite(targetPath_, true);
    fs_.countReplacement(targetPath_);
  }

 private:
  MemoryFileSystem& fs_;
  std::string tempPath_;
  std::string targetPath_;
  std::string name_;
  bool committed_ = false;
};

// Expects a normalised path. The root is its own parent, and "/a" gives "/".
std::string parentOf(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos || slash == 0) return "/";
  return path.substr(0, slash);
}

}  // namespace

MemoryFileSystem::MemoryFileSystem(const Environment& env, std::string currentDirectory)
    : env_(env), currentDirectory_(std::move(currentDirectory)) {
  directories_.insert("/");
  addDirectory(currentDirectory_);
}

// Splits at each slash, drops empty and "." parts, and lets ".." take back the part before it; at
// the root ".." has no effect. "/a/../b//./c/" becomes "/b/c", and a relative path starts from the
// current directory.
std::string MemoryFileSystem::normalise(const std::string& path) const {
  const std::string full = (!path.empty() && path[0] == '/') ? path : currentDirectory_ + "/" + path;
  std::vector<std::string> parts;
  std::string current;
  auto flush = [&] {
    if (current.empty() || current == ".") {
    } else if (current == "..") {
      if (!parts.empty()) parts.pop_back();
    } else {
      parts.push_back(current);
    }
    current.clear();
  };
  for (char c : full) {
    if (c == '/') {
      flush();
    } else {
      current.push_back(c);
    }
  }
  // The last part has no slash after it, so it is still waiting here.
  flush();
  std::string result;
  for (const auto& part : parts) result += "/" + part;
  return result.empty() ? "/" : result;
}

void MemoryFileSystem::addDirectory(const std::string& path) {
  // Climbs towards the root and stops at the first directory already known. The constructor puts
  // "/" in first, so the climb ends there at the latest.
  for (std::string dir = normalise(path); directories_.insert(dir).second; dir = parentOf(dir)) {
  }
}

void MemoryFileSystem::addFile(const std::string& path, std::string bytes) {
  const std::string full = normalise(path);
  addDirectory(parentOf(full));
  files_[full] = std::move(bytes);
  noteWrite(full, false);
}

// Forgets the identity and stamp along with the bytes, so a file made later under this path counts
// as a new one.
void MemoryFileSystem::removeFile(const std::string& hostPath) {
  const std::string full = normalise(hostPath);
  files_.erase(full);
  inodes_.erase(full);
  written_.erase(full);
}

// The stamp is a running count of writes, not a time, so two writes in quick succession still
// differ. A replaced file loses its identity and gets a fresh one when next asked, while a file
// rewritten in place by addFile() keeps its own.
void MemoryFileSystem::noteWrite(const std::string& hostPath, bool replaced) {
  const std::string full = normalise(hostPath);
  written_[full] = ++writes_;
  if (replaced) inodes_.erase(full);
}

std::optional<std::string> MemoryFileSystem::contents(const std::string& path) const {
  const std::string* bytes = peek(path);
  if (bytes == nullptr) return std::nullopt;
  return *bytes;
}

const std::string* MemoryFileSystem::peek(const std::string& path) const {
  auto it = files_.find(normalise(path));
  return it == files_.end() ? nullptr : &it->second;
}

std::vector<std::string> MemoryFileSystem::filePaths() const {
  std::vector<std::string> paths;
  for (const auto& [path, bytes] : files_) paths.push_back(path);
  return paths;
}

int MemoryFileSystem::replacements(const std::string& path) const {
  const auto it = replacements_.find(normalise(path));
  return it == replacements_.end() ? 0 : it->second;
}

// Counts from the operations already done: after 4 of them, a k of 2 makes the 6th fail. k starts
// at 1, as the counter is raised before it is compared.
void MemoryFileSystem::failOperation(int k, int dosNumber) {
  failAt_ = operations_ + k;
  failNumber_ = dosNumber;
}

void MemoryFileSystem::countOperation(const std::string& operation, const std::string& name) {
  const std::lock_guard hold(mutex_);
  ++operations_;
  if (failAt_ != 0 && operations_ == failAt_) {
    // Cleared before the throw, so the failure happens once and later operations go on as usual.
    failAt_ = 0;
    throw ioFailure(failNumber_, operation + " of " + name + " (injected failure)");
  }
}

EntryKind MemoryFileSystem::kind(const std::string& path) const {
  const std::string full = normalise(path);
  if (directories_.count(full) != 0) return EntryKind::directory;
  if (files_.count(full) != 0) return EntryKind::file;
  return EntryKind::none;
}

std::vector<std::string> MemoryFileSystem::entries(const std::string& path) const {
  const std::string dir = normalise(path);
  std::vector<std::string> names;
  auto addChild = [&](const std::string& child) {
    // Only direct children are listed. Under the root just the leading slash is cut off, elsewhere
    // the directory and its slash: "/a/b" in "/a" gives "b".
    if (child != dir && parentOf(child) == dir) names.push_back(child.substr(dir == "/" ? 1 : dir.size() + 1));
  };
  for (const auto& d : directories_) addChild(d);
  for (const auto& [f, bytes] : files_) addChild(f);
  return names;
}

// Existence checks are not counted, so adding one does not shift which operation failOperation()
// hits.
bool MemoryFileSystem::fileExists(const std::string& name) {
  auto path = resolveExisting(name, *this, driveRootsOf(env_));
  return path && kind(*path) == EntryKind::file;
}

bool MemoryFileSystem::directoryExists(const std::string& name) {
  auto path = resolveExisting(directoryProbeName(name), *this, driveRootsOf(env_));
  return path && kind(*path) == EntryKind::directory;
}

std::unique_ptr<InputFile> MemoryFileSystem::openRead(const std::string& name) {
  countOperation("open", name);
  auto path = resolveExisting(name, *this, driveRootsOf(env_));
  if (!path || kind(*path) != EntryKind::file)
    throw ioFailure(dos_error::fileNotFound, "open of " + name + " (not found)");
  return std::make_unique<MemoryInputFile>(*this, normalise(*path), name);
}

std::optional<FileIdentity> MemoryFileSystem::identity(const std::string& name) {
  auto path = resolveExisting(name, *this, driveRootsOf(env_));
  if (!path || kind(*path) == EntryKind::none) return std::nullopt;
  // Numbers are handed out on first request, and the last one used moves on only if this path had
  // none.
  const auto [it, added] = inodes_.try_emplace(normalise(*path), lastInode_ + 1);
  if (added) ++lastInode_;
  return FileIdentity{1, it->second};
}

std::optional<FileStamp> MemoryFileSystem::stamp(const std::string& name) {
  const std::optional<FileIdentity> id = identity(name);
  if (!id) return std::nullopt;
  // identity() has already found this name, so the same lookup has a value here.
  const std::string full = normalise(*resolveExisting(name, *this, driveRootsOf(env_)));
  if (kind(full) == EntryKind::directory) return FileStamp{.identity = *id, .directory = true};
  return FileStamp{.identity = *id, .size = files_.at(full).size(), .modified = written_[full]};
}

void MemoryFileSystem::renameFile(const std::string& name, const std::string& newName) {
  countOperation("rename", name);
  const auto from = holdsNul(name) ? std::nullopt : resolveExisting(name, *this, driveRootsOf(env_));
  if (!from || kind(normalise(*from)) != EntryKind::file) {
    throw ioFailure(dos_error::fileNotFound, "rename of " + name + " (not found)");
  }
  const auto to = holdsNul(newName) ? std::nullopt : resolveForCreate(newName, *this, driveRootsOf(env_));
  if (!to) throw ioFailure(dos_error::pathNotFound, "rename of " + name + " to " + newName + " (directory not found)");
  // An existing target is refused, never overwritten, which also means the old and new paths
  // differ below.
  if (kind(normalise(*to)) != EntryKind::none) {
    throw ioFailure(dos_error::accessDenied, "rename of " + name + " to " + newName + " (File exists)");
  }
  // The file keeps its bytes, its identity and its stamp under its new name.
  const std::string was = normalise(*from);
  const std::string now = normalise(*to);
  files_[now] = std::move(files_[was]);
  written_[now] = written_[was];
  // Copied only if an identity was already handed out; otherwise the new path gets one when asked.
  // All of this must precede removeFile(), which erases the old path's records.
  if (const auto inode = inodes_.find(was); inode != inodes_.end()) inodes_[now] = inode->second;
  removeFile(was);
}

void MemoryFileSystem::deleteFile(const std::string& name) {
  countOperation("delete", name);
  const auto path = holdsNul(name) ? std::nullopt : resolveExisting(name, *this, driveRootsOf(env_));
  if (!path || kind(normalise(*path)) != EntryKind::file) {
    throw ioFailure(dos_error::fileNotFound, "delete of " + name + " (not found)");
  }
  files_.erase(normalise(*path));
}

void MemoryFileSystem::createDirectory(const std::string& name) {
  countOperation("mkdir", name);
  if (holdsNul(name)) throw ioFailure(dos_error::pathNotFound, "mkdir of " + name + " (a NUL byte in the name)");
  std::string trimmed = name;
  while (trimmed.size() > 1 && (trimmed.back() == '\\' || trimmed.back() == '/')) trimmed.pop_back();
  auto target = resolveForCreate(trimmed, *this, driveRootsOf(env_));
  if (!target) throw ioFailure(dos_error::pathNotFound, "mkdir of " + name + " (directory not found)");
  const std::string full = normalise(*target);
  if (kind(full) != EntryKind::none) throw ioFailure(dos_error::accessDenied, "mkdir of " + name + " (File exists)");
  // Adds this one level only; unlike addDirectory(), no parents are made.
  directories_.insert(full);
}

std::unique_ptr<OutputFile> MemoryFileSystem::createReplacing(const std::string& name, LinkHandling) {
  countOperation("create", name);
  if (holdsNul(name)) throw ioFailure(dos_error::pathNotFound, "create of " + name + " (a NUL byte in the name)");
  auto target = resolveForCreate(name, *this, driveRootsOf(env_));
  if (!target) throw ioFailure(dos_error::pathNotFound, "create of " + name + " (directory not found)");
  const std::string full = normalise(*target);
  if (kind(full) == EntryKind::directory)
    throw ioFailure(dos_error::accessDenied, "create of " + name + " (is a directory)");
  const std::string base = full.substr(full.rfind('/') + 1);
  // The counter keeps two outputs open on the same target apart. The first one for "/W/USERS.htm"
  // could be "/W/.USERS.htm.1.tmp"; normalising removes the double slash that a target in the root
  // would give.
  const std::string temp = normalise(parentOf(full) + "/." + base + "." + std::to_string(++tempCounter_) + ".tmp");
  return std::make_unique<MemoryOutputFile>(*this, temp, full, name);
}

}  // namespace webtally
