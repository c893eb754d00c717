#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include <windows.h>

#include "platform/file_watcher.h"
#include "platform/stamp_poller.h"
#include "platform/watch_table.h"
#include "platform/win32/wide_text_win32.h"

namespace webtally {
namespace {

constexpr std::string_view separators = "\\/";

// A handle closed at the end of its owner's life.
class OwnedHandle {
 public:
  explicit OwnedHandle(HANDLE handle = nullptr) : handle_(handle) {}
  ~OwnedHandle() { reset(); }
  OwnedHandle(const OwnedHandle&) = delete;
  OwnedHandle& operator=(const OwnedHandle&) = delete;
  HANDLE get() const { return handle_; }
  bool valid() const { return handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE; }
  void reset(HANDLE handle = nullptr) {
    if (valid()) ::CloseHandle(handle_);
    handle_ = handle;
  }

 private:
  HANDLE handle_;
};

// Nanoseconds since 1970 of a FILETIME (100 ns steps since 1601).
std::int64_t nanosecondsOf(const FILETIME& time) {
  const std::uint64_t ticks = (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
  return (static_cast<std::int64_t>(ticks) - 116444736000000000LL) * 100;
}

class Win32FileStamps : public FileStamps {
 public:
  std::optional<FileStamp> stampOf(const std::string& path) override {
    // No access asked for: another program's sharing never stands in the
    // way of a look.
    const OwnedHandle handle(::CreateFileW(wideFromUtf8(path).c_str(), 0,
                                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!handle.valid()) return std::nullopt;
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(handle.get(), &info)) return std::nullopt;
    return FileStamp{
        .identity = {.device = info.dwVolumeSerialNumber,
                     .inode = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow},
        .size = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow,
        .modified = nanosecondsOf(info.ftLastWriteTime),
        .directory = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0};
  }

  std::vector<std::string> entriesOf(const std::string& path) override {
    std::vector<std::string> names;
    WIN32_FIND_DATAW found{};
    const HANDLE search = ::FindFirstFileW(wideFromUtf8(path + "\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
      std::string name = utf8FromWide(found.cFileName);
      if (name != "." && name != "..") names.push_back(std::move(name));
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
    return names;
  }
};

// A manual-reset event that wake() sets: SetEvent may be called from any
// thread, a console control handler's among them.
class WakeEvent {
 public:
  WakeEvent() : event_(::CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
  HANDLE get() const { return event_.get(); }
  void wake() { ::SetEvent(event_.get()); }
  void reset() { ::ResetEvent(event_.get()); }

 private:
  OwnedHandle event_;
};

DWORD waitMilliseconds(std::chrono::milliseconds time) {
  return static_cast<DWORD>(std::clamp<std::chrono::milliseconds::rep>(time.count(), 0, 24 * 3600 * 1000));
}

class EventWait : public WakeableWait {
 public:
  bool waitFor(std::chrono::milliseconds time) override {
    if (::WaitForSingleObject(event_.get(), waitMilliseconds(time)) != WAIT_OBJECT_0) return false;
    event_.reset();
    return true;
  }
  void wake() override { event_.wake(); }

 private:
  WakeEvent event_;
};

std::unique_ptr<FileWatcher> pollingFor(const std::vector<std::string>& paths, WatchMethod method) {
  return pollingWatcher(paths, std::move(method), std::make_unique<Win32FileStamps>(), std::make_unique<EventWait>());
}

bool isDirectory(const std::string& path) {
  const DWORD attributes = ::GetFileAttributesW(wideFromUtf8(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// The kind of network place `dir` is, or nothing for a local disk: a UNC
// path (\\server\share) or a drive letter mapped to a share.
std::optional<std::string_view> networkKindOf(const std::string& dir) {
  if (dir.size() >= 2 && separators.find(dir[0]) != std::string_view::npos &&
      separators.find(dir[1]) != std::string_view::npos) {
    return "a network share";
  }
  wchar_t full[MAX_PATH] = {};
  if (::GetFullPathNameW(wideFromUtf8(dir).c_str(), MAX_PATH, full, nullptr) == 0) return std::nullopt;
  wchar_t volume[MAX_PATH] = {};
  if (!::GetVolumePathNameW(full, volume, MAX_PATH)) return std::nullopt;
  if (volume[0] == L'\\' && volume[1] == L'\\') return "a network share";
  if (::GetDriveTypeW(volume) == DRIVE_REMOTE) return "a network drive";
  return std::nullopt;
}

// One directory ReadDirectoryChangesW watches, with a read of its notices
// always under way.
struct DirectoryWatch {
  OwnedHandle directory;
  OwnedHandle event;
  OVERLAPPED overlapped{};
  // FILE_NOTIFY_INFORMATION records are DWORD-aligned.
  alignas(DWORD) std::byte buffer[16384];
};

constexpr DWORD notifyFilter = FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME |
                               FILE_NOTIFY_CHANGE_ATTRIBUTES | FILE_NOTIFY_CHANGE_SIZE | FILE_NOTIFY_CHANGE_LAST_WRITE |
                               FILE_NOTIFY_CHANGE_CREATION;

// A directory not there (yet) is looked for again this often.
constexpr std::chrono::seconds retryInterval{defaultPollSeconds};

class DirectoryChangesWatcher : public FileWatcher {
 public:
  explicit DirectoryChangesWatcher(WatchTable table)
      : table_(std::move(table)), method_(noticeMethod("ReadDirectoryChangesW")) {
    for (std::size_t d = 0; d < table_.directoryCount(); ++d) watches_.push_back(std::make_unique<DirectoryWatch>());
    addMissingWatches(false);
  }
  ~DirectoryChangesWatcher() override {
    for (const auto& watch : watches_) stop(*watch);
  }
  DirectoryChangesWatcher(const DirectoryChangesWatcher&) = delete;
  DirectoryChangesWatcher& operator=(const DirectoryChangesWatcher&) = delete;

  WatchWait waitForChanges(std::chrono::milliseconds timeout) override {
    using std::chrono::steady_clock;
    const steady_clock::time_point end = steady_clock::now() + timeout;
    while (!table_.anyChanged()) {
      const steady_clock::time_point now = steady_clock::now();
      if (anyMissing() && now >= nextRetry_) {
        nextRetry_ = now + retryInterval;
        addMissingWatches(true);
        if (table_.anyChanged()) break;
      }
      if (now >= end) return WatchWait{};
      steady_clock::time_point until = end;
      if (anyMissing()) until = std::min(until, nextRetry_);
      std::vector<HANDLE> handles{wake_.get()};
      std::vector<std::size_t> which;
      for (std::size_t d = 0; d < watches_.size(); ++d) {
        if (!watches_[d]->directory.valid()) continue;
        handles.push_back(watches_[d]->event.get());
        which.push_back(d);
      }
      const DWORD result =
          ::WaitForMultipleObjects(static_cast<DWORD>(handles.size()), handles.data(), FALSE,
                                   waitMilliseconds(std::chrono::ceil<std::chrono::milliseconds>(until - now)));
      if (result == WAIT_OBJECT_0) {
        wake_.reset();
        return WatchWait{.changed = {}, .woken = true};
      }
      if (result > WAIT_OBJECT_0 && result < WAIT_OBJECT_0 + handles.size()) {
        // One directory signalled; the others are read too, so that none
        // waits behind a busy one.
        for (const std::size_t d : which) take(d);
      }
    }
    return WatchWait{.changed = table_.takeChanged(), .woken = false};
  }

  void wake() override { wake_.wake(); }
  const WatchMethod& method() const override { return method_; }

  // No more than this many directories can be waited on at once.
  static constexpr std::size_t mostDirectories = MAXIMUM_WAIT_OBJECTS - 1;

 private:
  bool anyMissing() const {
    return std::any_of(watches_.begin(), watches_.end(), [](const auto& w) { return !w->directory.valid(); });
  }

  // Starts reading the next notices of a watched directory; false when it
  // cannot be watched (any more).
  static bool read(DirectoryWatch& watch) {
    watch.overlapped = OVERLAPPED{};
    watch.overlapped.hEvent = watch.event.get();
    return ::ReadDirectoryChangesW(watch.directory.get(), watch.buffer, sizeof watch.buffer, FALSE, notifyFilter,
                                   nullptr, &watch.overlapped, nullptr) != 0;
  }

  static void stop(DirectoryWatch& watch) {
    if (!watch.directory.valid()) return;
    ::CancelIoEx(watch.directory.get(), &watch.overlapped);
    DWORD bytes = 0;
    ::GetOverlappedResult(watch.directory.get(), &watch.overlapped, &bytes, TRUE);
    watch.directory.reset();
  }

  // Watches the directories not watched yet; with `report`, every path of
  // one watched now counts as changed (it came, or went and came back).
  void addMissingWatches(bool report) {
    for (std::size_t d = 0; d < watches_.size(); ++d) {
      DirectoryWatch& watch = *watches_[d];
      if (watch.directory.valid()) continue;
      if (!watch.event.valid()) watch.event.reset(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
      watch.directory.reset(::CreateFileW(wideFromUtf8(table_.directory(d)).c_str(), FILE_LIST_DIRECTORY,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                          OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr));
      if (!watch.directory.valid()) continue;
      if (!read(watch)) {
        watch.directory.reset();
        continue;
      }
      if (report) table_.directoryChanged(d);
    }
  }

  // Takes what a directory's finished read brought, if it has finished,
  // and starts the next.
  void take(std::size_t d) {
    DirectoryWatch& watch = *watches_[d];
    if (!watch.directory.valid()) return;
    DWORD bytes = 0;
    if (!::GetOverlappedResult(watch.directory.get(), &watch.overlapped, &bytes, FALSE)) {
      const DWORD err = ::GetLastError();
      if (err == ERROR_IO_INCOMPLETE) return;
      // ERROR_NOTIFY_ENUM_DIR: notices were dropped. Anything else: the
      // directory went. Either way any of its paths may have changed.
      table_.directoryChanged(d);
      if (err != ERROR_NOTIFY_ENUM_DIR || !read(watch)) watch.directory.reset();
      return;
    }
    if (bytes == 0) {
      // The notices did not fit the buffer.
      table_.directoryChanged(d);
    }
    std::vector<std::size_t> afresh;
    for (DWORD at = 0; bytes > 0 && at + sizeof(FILE_NOTIFY_INFORMATION) <= bytes;) {
      const auto* info = reinterpret_cast<const FILE_NOTIFY_INFORMATION*>(watch.buffer + at);
      const std::wstring_view name(info->FileName, info->FileNameLength / sizeof(WCHAR));
      if (const std::optional<std::size_t> sub = table_.entryChanged(d, utf8FromWide(name))) afresh.push_back(*sub);
      if (info->NextEntryOffset == 0) break;
      at += info->NextEntryOffset;
    }
    if (!read(watch)) {
      // The directory went: looked for again until it is back.
      table_.directoryChanged(d);
      watch.directory.reset();
    }
    // A watched directory removed, made or replaced: a handle kept open
    // on the old one would hear nothing of the new (and, on Windows, keeps
    // the old one's name taken until it is closed).
    for (const std::size_t sub : afresh) stop(*watches_[sub]);
    if (!afresh.empty()) addMissingWatches(false);
  }

  WatchTable table_;
  std::vector<std::unique_ptr<DirectoryWatch>> watches_;
  WakeEvent wake_;
  WatchMethod method_;
  std::chrono::steady_clock::time_point nextRetry_{};
};

}  // namespace

std::unique_ptr<FileStamps> hostFileStamps() { return std::make_unique<Win32FileStamps>(); }

std::unique_ptr<FileWatcher> openFileWatcher(const WatchRequest& request) {
  if (request.pollSeconds) {
    return pollingFor(request.paths, pollingMethod(*request.pollSeconds, PollCause::asked));
  }
  WatchTable table(request.paths, separators, isDirectory);
  for (std::size_t d = 0; d < table.directoryCount(); ++d) {
    if (const std::optional<std::string_view> kind = networkKindOf(table.directory(d))) {
      return pollingFor(request.paths,
                        pollingMethod(defaultPollSeconds, PollCause::networkFileSystem, table.directory(d), *kind));
    }
  }
  if (table.directoryCount() > DirectoryChangesWatcher::mostDirectories) {
    return pollingFor(request.paths, pollingMethod(defaultPollSeconds, PollCause::watchLimit, {},
                                                   "the limit of 63 directories watched at once"));
  }
  return std::make_unique<DirectoryChangesWatcher>(std::move(table));
}

}  // namespace webtally
