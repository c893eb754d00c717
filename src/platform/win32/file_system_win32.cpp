#include <algorithm>
#include <chrono>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <windows.h>
// bcrypt.h uses the types of windows.h.
#include <bcrypt.h>

#include "base/console_text.h"
#include "base/dos_path.h"
#include "base/process_exit.h"
#include "platform/compare_first_writer.h"
#include "platform/file_names.h"
#include "platform/file_watcher.h"
#include "platform/host_file_system.h"
#include "platform/win32/temp_file_guard_win32.h"
#include "platform/win32/wide_text_win32.h"

// DOS names are Windows' own: a drive letter is a real drive, "\" and "/"
// both separate, and letter case is the file system's business (Windows
// file systems ignore it). Only a drive mapped by WEBTALLY_DRIVE_X, a board
// kept in a DOSBox folder, is translated to its directory.
//
// What differs from the POSIX file system:
// - Windows has no permission bits. A replaced page passes on its hidden,
//   system, archive and not-indexed attributes; its access rights are the
//   ones the directory hands down to a new file, as for any new file. A
//   read-only page is not replaced: the report says access denied.
// - A page that another program holds open without sharing it cannot be
//   renamed over: the report says access denied, and the old page stays.
// - With LinkHandling::replaceTarget a link is followed by asking Windows
//   for the final path of the file it opens; a link that leads nowhere is
//   replaced by the new file, like with replaceLink.

namespace webtally {
namespace {

// The DOS-style number of the failure report for a Win32 error code;
// `fallback` is the operation's own number (read error, write error, ...).
// A full disk is the write error, as DOS had it.
int dosNumberFor(DWORD err, int fallback) {
  switch (err) {
    case ERROR_FILE_NOT_FOUND:
      return dos_error::fileNotFound;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_DIRECTORY:
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_CANT_RESOLVE_FILENAME:
      return dos_error::pathNotFound;
    case ERROR_TOO_MANY_OPEN_FILES:
      return dos_error::tooManyOpenFiles;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT:
    case ERROR_PRIVILEGE_NOT_HELD:
      return dos_error::accessDenied;
    default:
      return fallback;
  }
}

// Windows' text for an error, without its closing full stop: the report
// puts the reason in parentheses and ends with a full stop of its own.
std::string reasonOf(DWORD err) {
  std::string text = win32ErrorText(err);
  if (!text.empty() && text.back() == '.') text.pop_back();
  return text;
}

// Whether another program keeps the file `path` open without letting it be
// replaced: the error that tells so, or ERROR_SUCCESS. A passing glance (a
// virus scanner, an indexer) is waited out as the rename waits it out.
// Any other refusal is left to the rename, which reports it.
DWORD heldOpenElsewhere(const std::wstring& path) {
  constexpr int kTries = 10;
  DWORD err = ERROR_SUCCESS;
  for (int attempt = 0; attempt < kTries; ++attempt) {
    if (attempt > 0) ::Sleep(50);
    const HANDLE handle = ::CreateFileW(path.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
      ::CloseHandle(handle);
      return ERROR_SUCCESS;
    }
    err = ::GetLastError();
    if (err != ERROR_SHARING_VIOLATION && err != ERROR_LOCK_VIOLATION) return ERROR_SUCCESS;
  }
  return err;
}

[[noreturn]] void failWithError(DWORD err, int fallback, const std::string& operation, const std::string& name) {
  throw ioFailure(dosNumberFor(err, fallback), operation + " of " + name + " (" + reasonOf(err) + ")");
}

bool isSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

// Where a DOS name is on this machine.
struct HostName {
  // The absolute path (GetFullPathNameW), "\" separated.
  std::wstring full;
  // The name is a device, such as NUL, CON or COM1 in any directory, or
  // anything under "\\.\": never opened, so a modem on COM1 is not
  // disturbed by a sysop's typing error.
  bool device = false;
};

std::wstring fullPathOf(const std::wstring& path) {
  std::wstring full(MAX_PATH, L'\0');
  for (;;) {
    const DWORD got = ::GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    // Nothing to make absolute (an empty path): the path stays as it is,
    // and the call that uses it reports why it fails.
    if (got == 0) return path;
    if (got < full.size()) {
      full.resize(got);
      return full;
    }
    full.resize(got);
  }
}

// The host path of a DOS name: a drive mapped by WEBTALLY_DRIVE_X replaced
// by its directory, "/" turned into "\", made absolute from the current
// directory. Nothing for a name holding a NUL byte or an empty name.
std::optional<HostName> hostNameOf(const std::string& name, const DriveRoots& drives) {
  if (name.empty() || holdsNul(name)) return std::nullopt;
  std::wstring path;
  const bool hasDrive =
      name.size() >= 2 && name[1] == ':' && ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'));
  std::optional<std::string> root;
  if (hasDrive) root = drives(static_cast<char>(name[0] & ~0x20));
  if (root && !root->empty()) {
    // "X:NAME" and "X:\NAME" both name NAME in the mapped directory, as a
    // DOSBox drive mounted there shows them.
    // A ".." stays at the drive's root, as on a drive of the system's own.
    path = wideFromUtf8(*root);
    while (!path.empty() && isSeparator(path.back())) path.pop_back();
    const std::string rest = name.substr(2);
    const std::vector<std::string> components = withoutClimbing(splitComponents(rest));
    path += L'\\';
    for (std::size_t i = 0; i < components.size(); ++i) {
      if (i > 0) path += L'\\';
      path += wideFromUtf8(components[i]);
    }
    if (!components.empty() && !rest.empty() && (rest.back() == '\\' || rest.back() == '/')) path += L'\\';
  } else {
    path = wideFromUtf8(name);
  }
  for (wchar_t& c : path) {
    if (c == L'/') c = L'\\';
  }
  HostName host;
  host.full = fullPathOf(path);
  host.device = host.full.rfind(L"\\\\.\\", 0) == 0;
  return host;
}

// The path to give the system's calls: a long one is given as "\\?\..." so
// that a page deep in a tree is written, where the plain form would stop
// at MAX_PATH. The full path is already made absolute and tidied, which
// the "\\?\" form no longer does.
std::wstring apiPath(const std::wstring& full) {
  // Room for a temporary name beside it, and the shorter limit of
  // CreateDirectoryW.
  constexpr std::size_t kPlainLimit = MAX_PATH - 24;
  const bool alreadyRaw = full.rfind(L"\\\\", 0) == 0 && full.size() > 2 && (full[2] == L'?' || full[2] == L'.');
  if (full.size() < kPlainLimit || alreadyRaw) return full;
  if (full.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

// The path without a "\\?\" or "\\?\UNC\" start, for messages.
std::wstring plainPath(const std::wstring& path) {
  if (path.rfind(L"\\\\?\\UNC\\", 0) == 0) return L"\\\\" + path.substr(8);
  if (path.rfind(L"\\\\?\\", 0) == 0) return path.substr(4);
  return path;
}

// An open handle, closed on every way out.
class Handle {
 public:
  explicit Handle(HANDLE handle = INVALID_HANDLE_VALUE) : handle_(handle) {}
  ~Handle() { close(); }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  HANDLE get() const { return handle_; }
  bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
  HANDLE release() {
    const HANDLE handle = handle_;
    handle_ = INVALID_HANDLE_VALUE;
    return handle;
  }
  bool close() {
    if (!valid()) return true;
    return ::CloseHandle(release()) != 0;
  }

 private:
  HANDLE handle_;
};

// Opens whatever `path` is, file or directory, only to look at it: no
// access is asked for, so no other program's sharing stands in the way.
// With `followLinks` false a link is looked at itself.
Handle openToLookAt(const std::wstring& path, bool followLinks) {
  DWORD flags = FILE_FLAG_BACKUP_SEMANTICS;
  if (!followLinks) flags |= FILE_FLAG_OPEN_REPARSE_POINT;
  return Handle(::CreateFileW(apiPath(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, flags, nullptr));
}

// What a path leads to, links followed: nothing when it leads nowhere or
// to a device.
std::optional<BY_HANDLE_FILE_INFORMATION> informationOf(const HostName& host) {
  if (host.device) return std::nullopt;
  const Handle handle = openToLookAt(host.full, true);
  if (!handle.valid() || ::GetFileType(handle.get()) != FILE_TYPE_DISK) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(handle.get(), &info)) return std::nullopt;
  return info;
}

class Win32InputFile : public InputFile {
 public:
  Win32InputFile(HANDLE handle, std::string name) : handle_(handle), name_(std::move(name)) {}

  std::uint64_t size() override {
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(handle_.get(), &size)) failWithError(::GetLastError(), dos_error::readError, "size", name_);
    return static_cast<std::uint64_t>(size.QuadPart);
  }

  std::size_t readAt(std::uint64_t offset, std::span<std::uint8_t> out) override {
    std::size_t done = 0;
    while (done < out.size()) {
      // Each read says where it starts, so no file position is shared
      // between reads.
      OVERLAPPED at{};
      const std::uint64_t from = offset + done;
      at.Offset = static_cast<DWORD>(from);
      at.OffsetHigh = static_cast<DWORD>(from >> 32);
      const DWORD want = static_cast<DWORD>(std::min<std::size_t>(out.size() - done, 1u << 30));
      DWORD got = 0;
      if (!::ReadFile(handle_.get(), out.data() + done, want, &got, &at)) {
        const DWORD err = ::GetLastError();
        if (err == ERROR_HANDLE_EOF) break;
        failWithError(err, dos_error::readError, "read", name_);
      }
      if (got == 0) break;
      done += got;
    }
    return done;
  }

 private:
  Handle handle_;
  std::string name_;
};

// A hidden-looking name of fixed length whose random letters nobody can
// foresee: in a directory others may write, names they could guess from
// the process id and a counter could all be taken in advance.
std::wstring randomTemporaryName() {
  std::uint64_t bits = 0;
  if (!BCRYPT_SUCCESS(
          ::BCryptGenRandom(nullptr, reinterpret_cast<PUCHAR>(&bits), sizeof bits, BCRYPT_USE_SYSTEM_PREFERRED_RNG))) {
    // Without the system's randomness the name still changes from try to
    // try; a name taken is then only another try.
    static std::uint64_t fallback = 0;
    LARGE_INTEGER now{};
    ::QueryPerformanceCounter(&now);
    bits = static_cast<std::uint64_t>(now.QuadPart) ^ (static_cast<std::uint64_t>(::GetCurrentProcessId()) << 40) ^
           (++fallback * 0x9E3779B97F4A7C15ULL);
  }
  return wideFromUtf8(temporaryNameOf(bits));
}

// The regular file a page is to replace, held open from the moment the
// page is begun: the page is compared with it, and the first bytes of a
// page that differs are copied from it (see CompareFirstWriter). None
// where there is no such file (a link, a directory, a device), or this
// user may not read it. Shared for writing and deleting, so that it
// stands in nobody's way.
class OldFile {
 public:
  explicit OldFile(const std::wstring& path)
      : handle_(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_SEQUENTIAL_SCAN,
                              nullptr)) {
    if (handle_.valid() &&
        (::GetFileType(handle_.get()) != FILE_TYPE_DISK || !::GetFileInformationByHandle(handle_.get(), &opened_) ||
         (opened_.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) != 0)) {
      handle_.close();
    }
  }

  HANDLE get() const { return handle_.get(); }

  // Its size as it was opened; nothing where there is no old file.
  std::optional<std::uint64_t> size() const {
    if (!handle_.valid()) return std::nullopt;
    return static_cast<std::uint64_t>(opened_.nFileSizeHigh) << 32 | opened_.nFileSizeLow;
  }

  // Whether its size and last-write time are still those it was opened
  // with.
  bool asOpened() const {
    BY_HANDLE_FILE_INFORMATION now{};
    return handle_.valid() && ::GetFileInformationByHandle(handle_.get(), &now) &&
           now.nFileSizeHigh == opened_.nFileSizeHigh && now.nFileSizeLow == opened_.nFileSizeLow &&
           now.ftLastWriteTime.dwLowDateTime == opened_.ftLastWriteTime.dwLowDateTime &&
           now.ftLastWriteTime.dwHighDateTime == opened_.ftLastWriteTime.dwHighDateTime;
  }

  // Whether it is still the file at `path` (a link there is looked at
  // itself).
  bool isAt(const std::wstring& path) const {
    const Handle there = openToLookAt(path, false);
    BY_HANDLE_FILE_INFORMATION info{};
    return handle_.valid() && there.valid() && ::GetFileInformationByHandle(there.get(), &info) &&
           info.dwVolumeSerialNumber == opened_.dwVolumeSerialNumber && info.nFileIndexHigh == opened_.nFileIndexHigh &&
           info.nFileIndexLow == opened_.nFileIndexLow;
  }

  // A file open here cannot be renamed over: closed before the new one
  // replaces it.
  void close() { handle_.close(); }

 private:
  Handle handle_;
  BY_HANDLE_FILE_INFORMATION opened_{};
};

class Win32OutputFile : public OutputFile, private ReplacementFiles {
 public:
  Win32OutputFile(TempFileGuard guard, HANDLE handle, std::wstring target, std::string name)
      : guard_(std::move(guard)),
        handle_(handle),
        target_(std::move(target)),
        name_(std::move(name)),
        old_(target_),
        writer_(*this, old_.size(), name_) {}

  ~Win32OutputFile() override {
    // Closed first: the file is removed only once no handle holds it.
    handle_.close();
    guard_.remove();  // nothing once it is renamed
  }
  Win32OutputFile(const Win32OutputFile&) = delete;
  Win32OutputFile& operator=(const Win32OutputFile&) = delete;

  // Each block is compared with the old file, or written straight to the
  // temporary file once the page differs.
  void write(std::string_view bytes) override { writer_.write(bytes); }

  void commit() override {
    if (writer_.finish()) {
      if (old_.isAt(target_)) {
        // The temporary file, which holds nothing, is removed: the old
        // file keeps its identity, its times and its clusters.
        old_.close();
        handle_.close();
        guard_.remove();
        return;
      }
      // The name leads to another file by now: the bytes compared, still
      // those of the file held open, replace it.
      writer_.writeOut();
    }
    old_.close();
    // The new content must be on disk before it replaces the old one, or a
    // crash right after the rename could leave an empty file behind.
    if (!::FlushFileBuffers(handle_.get())) failWithError(::GetLastError(), dos_error::writeError, "write", name_);
    if (!handle_.close()) failWithError(::GetLastError(), dos_error::writeError, "close", name_);
    // A virus scanner or indexer that glances at the old page holds it for
    // a moment: a few tries ride that out. A program that keeps the page
    // open without sharing it is still reported after half a second.
    constexpr int kTries = 10;
    DWORD err = ERROR_SUCCESS;
    for (int attempt = 0; attempt < kTries; ++attempt) {
      if (attempt > 0) ::Sleep(50);
      if (guard_.moveTo(target_, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return;
      err = ::GetLastError();
      if (err != ERROR_ACCESS_DENIED && err != ERROR_SHARING_VIOLATION && err != ERROR_LOCK_VIOLATION) break;
    }
    if (dosNumberFor(err, dos_error::writeError) == dos_error::accessDenied) {
      // A read-only page was refused before anything was written, so this
      // is most likely a program that keeps the page open.
      throw ioFailure(dos_error::accessDenied,
                      "rename of " + name_ + " (another program may have the file open: " + reasonOf(err) + ")");
    }
    failWithError(err, dos_error::writeError, "rename", name_);
  }

 private:
  bool readOld(std::span<char> into, std::uint64_t at) override {
    std::size_t done = 0;
    while (done < into.size()) {
      // Each read says where it starts: no file position is kept.
      OVERLAPPED from{};
      from.Offset = static_cast<DWORD>(at + done);
      from.OffsetHigh = static_cast<DWORD>((at + done) >> 32);
      const DWORD want = static_cast<DWORD>(std::min<std::size_t>(into.size() - done, 1u << 30));
      DWORD got = 0;
      if (!::ReadFile(old_.get(), into.data() + done, want, &got, &from)) {
        const DWORD err = ::GetLastError();
        if (err == ERROR_HANDLE_EOF) return false;
        failWithError(err, dos_error::readError, "read", name_);
      }
      if (got == 0) return false;
      done += got;
    }
    return true;
  }

  bool oldAsOpened() override { return old_.asOpened(); }

  void writeNew(std::string_view bytes) override {
    while (!bytes.empty()) {
      const DWORD want = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
      DWORD put = 0;
      if (!::WriteFile(handle_.get(), bytes.data(), want, &put, nullptr)) {
        failWithError(::GetLastError(), dos_error::writeError, "write", name_);
      }
      // A write that takes nothing without an error would loop forever.
      if (put == 0) failWithError(ERROR_WRITE_FAULT, dos_error::writeError, "write", name_);
      bytes.remove_prefix(put);
    }
  }

  // Held open no longer than needed: another run that replaces the page
  // meanwhile could not rename over it where Windows refuses to replace a
  // file that is open.
  void releaseOld() override { old_.close(); }

  // Holds the temporary file until it is renamed: dropped before that, or
  // ended by a console event, the output removes it.
  TempFileGuard guard_;
  Handle handle_;
  // The path of the file replaced (for the system's calls).
  std::wstring target_;
  std::string name_;
  OldFile old_;
  CompareFirstWriter writer_;
};

// The user this process runs as, or "" when Windows does not say.
std::string userName() {
  wchar_t name[257];
  DWORD size = static_cast<DWORD>(std::size(name));
  if (!::GetUserNameW(name, &size) || size == 0) return "";
  return utf8FromWide(std::wstring_view(name, size - 1));
}

// The hint for a folder `hostDir` whose access rights refused a new entry:
// which user was refused, and where it needs to write. A scheduled task
// often runs as another user than the one who set the folder up.
ConsoleText writeAccessHint(const std::wstring& hostDir) {
  const std::string user = userName();
  const std::string shown = user.empty() ? "the user this runs as" : user;
  return ConsoleText("`7running as user ")
      .literal(shown)
      .coloured(", who may not write in ")
      .host(utf8FromWide(plainPath(hostDir)))
      .coloured(": give ")
      .literal(shown)
      .coloured(" write access to it (the folder's Properties, Security), or run as a user who has it");
}

// The hint for a file `hostFile` that this user may not open: the board's
// files are often another user's.
ConsoleText readAccessHint(const std::wstring& hostFile) {
  const std::string user = userName();
  const std::string shown = user.empty() ? "the user this runs as" : user;
  return ConsoleText("`7running as user ")
      .literal(shown)
      .coloured(", who may not read ")
      .host(utf8FromWide(plainPath(hostFile)))
      .coloured(": give ")
      .literal(shown)
      .coloured(" read access to it (the file's Properties, Security), or run as a user who has it");
}

// The report of a page or settings file that could not be begun because
// no file could be made in its directory `where` (`hostDir` on this
// machine): the page's own name would not tell the sysop that the folder
// refused, or why.
[[noreturn]] void failToCreateIn(DWORD err, const std::string& where, const std::wstring& hostDir,
                                 const std::string& name) {
  ProcessExit failure =
      ioFailure(dosNumberFor(err, dos_error::writeError),
                "create of " + name + " (can't create a file in " + where + ": " + reasonOf(err) + ")");
  if (err == ERROR_ACCESS_DENIED) failure.withHint(writeAccessHint(hostDir));
  throw failure;
}

// The path a chain of links starting at `path` ends at, as Windows itself
// follows it when the file is opened: `path` itself when it is no link or
// leads nowhere.
std::wstring endOfLinks(const std::wstring& path) {
  const Handle handle = openToLookAt(path, true);
  if (!handle.valid()) return path;
  std::wstring final(MAX_PATH, L'\0');
  for (;;) {
    const DWORD got = ::GetFinalPathNameByHandleW(handle.get(), final.data(), static_cast<DWORD>(final.size()),
                                                  FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (got == 0) return path;
    if (got < final.size()) {
      final.resize(got);
      return plainPath(final);
    }
    final.resize(got + 1);
  }
}

bool samePath(const std::wstring& a, const std::wstring& b) {
  return ::CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()), TRUE) ==
         CSTR_EQUAL;
}

// A file name Windows refuses: one with a wildcard (which a directory
// listing would take as a pattern), a stream separator, a pipe or a
// control character.
bool isInvalidFileName(const std::wstring& name) {
  return name.find_first_of(L"*?<>\"|:") != std::wstring::npos ||
         std::any_of(name.begin(), name.end(), [](wchar_t c) { return c < L' '; });
}

}  // namespace

HostFileSystem::HostFileSystem(const Environment& env) : env_(env) {}

bool HostFileSystem::fileExists(const std::string& name) {
  const auto host = hostNameOf(name, driveRootsOf(env_));
  if (!host) return false;
  const auto info = informationOf(*host);
  return info && (info->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// Windows lets every user through a directory on the way to a file
// (bypass traverse checking), so no directory is closed to a search the
// way a POSIX one without its x bit is; a file that may not be opened is
// reported when it is opened.
bool HostFileSystem::deniesSearch(const std::string&) { return false; }

bool HostFileSystem::directoryExists(const std::string& name) {
  const auto host = hostNameOf(directoryProbeName(name), driveRootsOf(env_));
  if (!host) return false;
  const auto info = informationOf(*host);
  return info && (info->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

namespace {

// Opens the regular file of `host` for reading; `noFollow` opens a link
// (a reparse point) itself, and refuses it.
std::unique_ptr<InputFile> openForReading(const HostName& host, const std::string& name, bool noFollow) {
  const std::string notRegular = "open of " + name + " (not a regular file)";
  if (host.device) throw ioFailure(dos_error::accessDenied, notRegular);
  // Shared for reading, writing and deleting: the BBS keeps its data files
  // open and writes them while a run reads them.
  Handle handle(::CreateFileW(apiPath(host.full).c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL | (noFollow ? FILE_FLAG_OPEN_REPARSE_POINT : 0), nullptr));
  if (!handle.valid()) {
    const DWORD err = ::GetLastError();
    // Without backup semantics a directory is refused as access denied;
    // told as what it is.
    const auto info = informationOf(host);
    if (info && (info->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      throw ioFailure(dos_error::accessDenied, notRegular);
    }
    if (err == ERROR_ACCESS_DENIED) {
      throw ioFailure(dos_error::accessDenied, "open of " + name + " (" + reasonOf(err) + ")")
          .withHint(readAccessHint(host.full));
    }
    failWithError(err, dos_error::accessDenied, "open", name);
  }
  BY_HANDLE_FILE_INFORMATION opened{};
  if (noFollow && ::GetFileInformationByHandle(handle.get(), &opened) &&
      (opened.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    throw ioFailure(dos_error::accessDenied, "open of " + name + " (a symbolic link)");
  }
  // A device that slipped through by another name, a pipe or a console
  // is no file of the BBS.
  if (::GetFileType(handle.get()) != FILE_TYPE_DISK) throw ioFailure(dos_error::accessDenied, notRegular);
  return std::make_unique<Win32InputFile>(handle.release(), name);
}

class Win32FileLock : public FileLock {
 public:
  explicit Win32FileLock(HANDLE handle) : handle_(handle) {}
  ~Win32FileLock() override { ::CloseHandle(handle_); }
  Win32FileLock(const Win32FileLock&) = delete;
  Win32FileLock& operator=(const Win32FileLock&) = delete;

 private:
  HANDLE handle_;
};

}  // namespace

std::unique_ptr<InputFile> HostFileSystem::openRead(const std::string& name) {
  const auto host = hostNameOf(name, driveRootsOf(env_));
  if (!host) throw ioFailure(dos_error::fileNotFound, "open of " + name + " (not found)");
  return openForReading(*host, name, false);
}

std::unique_ptr<InputFile> HostFileSystem::openReadNoLink(const std::string& name) {
  const auto host = hostNameOf(name, driveRootsOf(env_));
  if (!host) throw ioFailure(dos_error::fileNotFound, "open of " + name + " (not found)");
  return openForReading(*host, name, true);
}

bool HostFileSystem::isSymbolicLink(const std::string& name) {
  const auto host = holdsNul(name) ? std::nullopt : hostNameOf(name, driveRootsOf(env_));
  if (!host || host->device) return false;
  const DWORD attributes = ::GetFileAttributesW(apiPath(host->full).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

void HostFileSystem::deleteFile(const std::string& name) {
  refuseNulInName(name, "delete");
  const auto host = hostNameOf(name, driveRootsOf(env_));
  if (!host || host->device) throw ioFailure(dos_error::fileNotFound, "delete of " + name + " (not found)");
  if (!::DeleteFileW(apiPath(host->full).c_str()))
    failWithError(::GetLastError(), dos_error::accessDenied, "delete", name);
}

std::unique_ptr<FileLock> HostFileSystem::lockExclusive(const std::string& name, std::chrono::milliseconds wait) {
  refuseNulInName(name, "lock");
  const auto host = hostNameOf(name, driveRootsOf(env_));
  if (!host || host->device) throw ioFailure(dos_error::pathNotFound, "lock of " + name + " (directory not found)");
  Handle handle(::CreateFileW(apiPath(host->full).c_str(), GENERIC_READ | GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!handle.valid()) failWithError(::GetLastError(), dos_error::accessDenied, "lock", name);
  const auto until = std::chrono::steady_clock::now() + wait;
  for (;;) {
    OVERLAPPED at{};
    if (::LockFileEx(handle.get(), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
      return std::make_unique<Win32FileLock>(handle.release());
    }
    const DWORD err = ::GetLastError();
    if (err != ERROR_LOCK_VIOLATION && err != ERROR_IO_PENDING)
      failWithError(err, dos_error::accessDenied, "lock", name);
    if (std::chrono::steady_clock::now() >= until) return nullptr;
    ::Sleep(20);
  }
}

std::optional<FileIdentity> HostFileSystem::identity(const std::string& name) {
  const auto host = hostNameOf(name, driveRootsOf(env_));
  if (!host) return std::nullopt;
  const auto info = informationOf(*host);
  if (!info) return std::nullopt;
  return FileIdentity{info->dwVolumeSerialNumber,
                      (static_cast<std::uint64_t>(info->nFileIndexHigh) << 32) | info->nFileIndexLow};
}

std::optional<FileStamp> HostFileSystem::stamp(const std::string& name) {
  const auto host = hostNameOf(name, driveRootsOf(env_));
  if (!host || host->device) return std::nullopt;
  return hostFileStamps()->stampOf(utf8FromWide(host->full));
}

namespace {

// A directory is told without the separator its setting ends in, as on
// POSIX, and so that a hint's "mkdir "C:\WWW"" has no backslash before its
// closing quote; a drive's root keeps it ("C:\").
std::string toldPath(std::wstring path) {
  while (path.size() > 1 && (path.back() == L'\\' || path.back() == L'/') && path[path.size() - 2] != L':' &&
         path[path.size() - 2] != L'\\') {
    path.pop_back();
  }
  return utf8FromWide(path);
}

}  // namespace

std::optional<std::string> HostFileSystem::hostPath(const std::string& name) {
  const auto host = hostNameOf(name, driveRootsOf(env_));
  if (!host) return std::nullopt;
  // An existing entry is told as the file system spells it.
  std::wstring spelled(MAX_PATH, L'\0');
  for (;;) {
    const DWORD got =
        ::GetLongPathNameW(apiPath(host->full).c_str(), spelled.data(), static_cast<DWORD>(spelled.size()));
    if (got == 0) return toldPath(host->full);
    if (got < spelled.size()) {
      spelled.resize(got);
      return toldPath(plainPath(spelled));
    }
    spelled.resize(got);
  }
}

void HostFileSystem::renameFile(const std::string& name, const std::string& newName) {
  const auto drives = driveRootsOf(env_);
  const auto from = holdsNul(name) ? std::nullopt : hostNameOf(name, drives);
  const auto info = from ? informationOf(*from) : std::nullopt;
  if (!from || from->device || !info || (info->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    throw ioFailure(dos_error::fileNotFound, "rename of " + name + " (not found)");
  }
  const auto to = holdsNul(newName) ? std::nullopt : hostNameOf(newName, drives);
  if (!to || to->device) {
    throw ioFailure(dos_error::pathNotFound, "rename of " + name + " to " + newName + " (directory not found)");
  }
  // Without MOVEFILE_REPLACE_EXISTING an existing name is never replaced.
  if (!::MoveFileExW(apiPath(from->full).c_str(), apiPath(to->full).c_str(), MOVEFILE_WRITE_THROUGH)) {
    failWithError(::GetLastError(), dos_error::accessDenied, "rename", name);
  }
}

void HostFileSystem::createDirectory(const std::string& name) {
  refuseNulInName(name, "mkdir");
  const auto host = hostNameOf(withoutTrailingSeparators(name), driveRootsOf(env_));
  if (!host) throw ioFailure(dos_error::pathNotFound, "mkdir of " + name + " (directory not found)");
  if (host->device) throw ioFailure(dos_error::accessDenied, "mkdir of " + name + " (a device name)");
  // The new directory's access rights are the ones its parent hands down.
  if (!::CreateDirectoryW(apiPath(host->full).c_str(), nullptr)) {
    const DWORD err = ::GetLastError();
    if (err != ERROR_ACCESS_DENIED) failWithError(err, dos_error::accessDenied, "mkdir", name);
    const std::size_t slash = host->full.rfind(L'\\');
    throw ioFailure(dos_error::accessDenied, "mkdir of " + name + " (" + reasonOf(err) + ")")
        .withHint(writeAccessHint(slash == std::wstring::npos ? host->full : host->full.substr(0, slash)));
  }
}

std::unique_ptr<OutputFile> HostFileSystem::createReplacing(const std::string& name, LinkHandling links) {
  refuseNulInName(name, "create");
  const auto host = hostNameOf(name, driveRootsOf(env_));
  // A name that ends in a separator names a directory, not a file in it.
  const bool driveOnly = name.size() == 2 && name[1] == ':';
  if (!host || driveOnly || isSeparator(host->full.back()) || isSeparator(static_cast<wchar_t>(name.back()))) {
    throw ioFailure(dos_error::pathNotFound, "create of " + name + " (directory not found)");
  }
  if (host->device) throw ioFailure(dos_error::accessDenied, "create of " + name + " (not a regular file)");
  std::wstring target = host->full;
  if (links == LinkHandling::replaceTarget) {
    const std::wstring end = endOfLinks(host->full);
    if (!samePath(end, host->full)) target = end;
  }
  const std::size_t slash = target.rfind(L'\\');
  if (slash == std::wstring::npos) {
    throw ioFailure(dos_error::pathNotFound, "create of " + name + " (directory not found)");
  }
  const std::wstring dir = target.substr(0, slash);
  std::wstring base = target.substr(slash + 1);
  // The directory the sysop named, or the one a link led to.
  const std::string where =
      samePath(dir, host->full.substr(0, host->full.rfind(L'\\'))) ? directoryWordsOf(name) : utf8FromWide(dir) + "\\";

  const DWORD dirAttributes = ::GetFileAttributesW(apiPath(dir + L'\\').c_str());
  if (dirAttributes == INVALID_FILE_ATTRIBUTES || (dirAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    throw ioFailure(dos_error::pathNotFound, "create of " + name + " (directory not found)");
  }

  // Refused here, it is the page's own fault; refused when the page is
  // renamed, it would seem the directory's.
  if (isInvalidFileName(base)) failWithError(ERROR_INVALID_NAME, dos_error::writeError, "create", name);

  // The entry itself is looked at, not what a link leads to: a page that
  // is a link is replaced by a new file, and only a regular file passes on
  // its attributes. An existing entry keeps its spelling.
  DWORD keptAttributes = 0;
  {
    WIN32_FIND_DATAW found{};
    const HANDLE search = ::FindFirstFileW(apiPath(target).c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
      ::FindClose(search);
      const DWORD attributes = found.dwFileAttributes;
      if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        throw ioFailure(dos_error::accessDenied, "create of " + name + " (is a directory)");
      }
      if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
        // Windows would refuse the rename over it with nothing but
        // "access denied"; this says why.
        if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) {
          throw ioFailure(dos_error::accessDenied, "create of " + name + " (the file is read-only)");
        }
        // Told before the page is built, so that "webtally check" tells it
        // as well.
        if (const DWORD held = heldOpenElsewhere(apiPath(target)); held != ERROR_SUCCESS) {
          throw ioFailure(dos_error::accessDenied,
                          "create of " + name + " (another program may have the file open: " + reasonOf(held) + ")");
        }
        keptAttributes = attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                                       FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);
        base = found.cFileName;
      }
    } else if (const DWORD err = ::GetLastError(); err != ERROR_FILE_NOT_FOUND && err != ERROR_NO_MORE_FILES) {
      // The name itself is too long or not allowed, say: reported as the
      // page's own fault.
      failWithError(err, dos_error::writeError, "create", name);
    }
  }

  // Shared for deleting only: a console event may remove the file while
  // it is still open for writing.
  constexpr int kTries = 100;
  TempFileGuard guard;
  HANDLE handle = INVALID_HANDLE_VALUE;
  DWORD err = ERROR_SUCCESS;
  for (int attempt = 0; attempt < kTries && handle == INVALID_HANDLE_VALUE; ++attempt) {
    handle = guard.create(apiPath(dir + L'\\' + randomTemporaryName()), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_DELETE,
                          keptAttributes != 0 ? keptAttributes : FILE_ATTRIBUTE_NORMAL);
    if (handle != INVALID_HANDLE_VALUE) break;
    // A name taken, by chance or by someone else, is only another try.
    err = ::GetLastError();
    if (err != ERROR_FILE_EXISTS && err != ERROR_ALREADY_EXISTS) break;
  }
  if (handle == INVALID_HANDLE_VALUE) failToCreateIn(err, where, dir, name);
  return std::make_unique<Win32OutputFile>(std::move(guard), handle, apiPath(dir + L'\\' + base), name);
}

}  // namespace webtally
