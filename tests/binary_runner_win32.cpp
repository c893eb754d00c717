/*
 * Runs test programs on Windows with CreateProcessW, from a quoted command line and a hand-built
 * UTF-16 environment block. A foreground run starts suspended so that it can be put in a job
 * first; threads read its pipes while the caller waits, and its processor time is added to
 * childTicks. A background run writes to files in its own TempDir and keeps its process handle in
 * process_ until the destructor closes it. A program ended by force here gets status 1.
 */
#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>

#include <windows.h>

#include "binary_runner.h"

namespace {

std::wstring wide(const std::string& utf8) {
  // MultiByteToWideChar treats a length of 0 as an error, so empty text is answered here.
  if (utf8.empty()) return {};
  const int size = static_cast<int>(utf8.size());
  // Without a buffer the call only counts: a two-byte UTF-8 letter such as "é" needs one wide
  // character. As the length is given, no closing null is counted.
  const int needed = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
  std::wstring out(static_cast<std::size_t>(needed), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, out.data(), needed);
  return out;
}

std::string narrow(const std::wstring& text) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  // Counts first, as in wide, but in bytes: "é" needs 2 here.
  const int needed = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(needed), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text.data(), size, out.data(), needed, nullptr, nullptr);
  return out;
}

[[noreturn]] void failWithLastError(const std::string& what) {
  // Read first, before building the message can change it.
  const DWORD code = ::GetLastError();
  throw std::runtime_error(what + ": Windows error " + std::to_string(code));
}

// Closes a handle when it goes.
class Handle {
 public:
  Handle() = default;
  explicit Handle(HANDLE h) : h_(h) {}
  ~Handle() { reset(); }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  HANDLE get() const { return h_; }
  // For calls that store a new handle through a pointer. What was held before is overwritten
  // without being closed, so use it on an empty Handle.
  HANDLE* out() { return &h_; }
  void reset() {
    // CreateJobObjectW reports failure as null, CreateFileW as INVALID_HANDLE_VALUE; neither is a
    // handle to close.
    if (h_ != nullptr && h_ != INVALID_HANDLE_VALUE) ::CloseHandle(h_);
    // Lets the destructor run after an explicit reset without closing the same handle twice.
    h_ = nullptr;
  }

 private:
  HANDLE h_ = nullptr;
};

// Environment names are case-insensitive on Windows: "Path" and "PATH" are
// one variable.
bool sameName(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           // toupper is undefined for negative values other than EOF, and a plain char from a
           // UTF-8 sequence can be negative, hence the casts.
           return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
         });
}

// The child's environment block: this process's variables less the unset
// ones, the layout variable and those the test sets, then the test's own.
std::wstring environmentBlock(const std::map<std::string, std::string>& extraEnv,
                              const std::vector<std::string>& unsetEnv) {
  // The block is a row of null-terminated NAME=value strings closed by one more null: A=1 and B=2
  // give "A=1\0B=2\0\0".
  std::wstring block;
  wchar_t* strings = ::GetEnvironmentStringsW();
  // Each step passes one entry and its null; an empty entry marks the end.
  for (const wchar_t* entry = strings; entry != nullptr && *entry != L'\0'; entry += wcslen(entry) + 1) {
    const std::string text = narrow(entry);
    // Entries such as "=C:=C:\dir" (the current directory of each drive)
    // start with "=" and are kept as they are.
    const std::string name = text.substr(0, text.find('=', 1));
    // As the search for "=" began at index 1, the name of "=C:=C:\dir" is "=C:"; from index 0 it
    // would be empty.
    const auto matches = [&](const std::string& other) { return sameName(name, other); };
    const bool dropped =
        std::any_of(unsetEnv.begin(), unsetEnv.end(), matches) ||
        std::any_of(extraEnv.begin(), extraEnv.end(), [&](const auto& e) { return matches(e.first); }) ||
        matches("WEBTALLY_LAYOUT");
    // The entry is copied in its wide form, not from `text`, so no value changes through
    // conversion. Its null has to be added by hand, as the wstring stops before it.
    if (!dropped) block += std::wstring(entry) + L'\0';
  }
  if (strings != nullptr) ::FreeEnvironmentStringsW(strings);
  for (const auto& [name, value] : extraEnv) block += wide(name + "=" + value) + L'\0';
  block += L'\0';
  return block;
}

// One argument quoted as the C runtime splits a command line: backslashes
// are literal except before a quote, where they are doubled.
std::wstring quoted(const std::wstring& arg) {
  // An empty argument has to be quoted, or it would vanish from the command line.
  if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) return arg;
  std::wstring out = L"\"";
  // Backslashes are held back until the next character shows whether they stand before a quote.
  std::size_t backslashes = 0;
  for (wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // Before a quote each held backslash is doubled and one more escapes the quote: one backslash
    // and a quote become three backslashes and a quote.
    if (c == L'"')
      out.append(backslashes * 2 + 1, L'\\');
    else
      out.append(backslashes, L'\\');
    backslashes = 0;
    out += c;
  }
  out.append(backslashes * 2, L'\\');
  out += L'"';
  return out;
}

// A pipe whose writing end the child inherits.
void makePipe(Handle& read, Handle& write) {
  // TRUE makes both ends inheritable. The reading end loses the flag again below, because a copy
  // of it in the child would keep the pipe readable after this process closes its own.
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  if (!::CreatePipe(read.out(), write.out(), &inherit, 0)) failWithLastError("CreatePipe");
  ::SetHandleInformation(read.get(), HANDLE_FLAG_INHERIT, 0);
}

void readAll(HANDLE pipe, std::string& sink) {
  char buffer[65536];
  // When the last writing end is closed and the pipe is empty, ReadFile fails, and that is the
  // normal way out of this loop.
  DWORD got = 0;
  while (::ReadFile(pipe, buffer, sizeof buffer, &got, nullptr) && got > 0) sink.append(buffer, got);
}

// The processor time of the programs run so far, for childProcessorSeconds.
std::atomic<unsigned long long> childTicks{0};

}  // namespace

RunResult runBinaryWith(const std::string& binary, const std::vector<std::string>& args,
                        const std::string& workingDirectory, const std::map<std::string, std::string>& extraEnv,
                        const std::vector<std::string>& unsetEnv, StandardOutput output, RunLimits limits) {
  // A root-relative name such as "/home/sysop/build/webtally.exe" (how the build
  // names the programs) is on the current drive.
  const std::wstring program = std::filesystem::absolute(std::filesystem::path(wide(binary))).wstring();
  // The program's name comes first, as the C runtime takes the first word of the command line for
  // argv[0].
  std::wstring commandLine = quoted(program);
  for (const std::string& arg : args) commandLine += L" " + quoted(wide(arg));
  std::wstring environment = environmentBlock(withTestState(extraEnv, unsetEnv), unsetEnv);

  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  Handle nul(::CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                           OPEN_EXISTING, 0, nullptr));
  if (nul.get() == INVALID_HANDLE_VALUE) failWithLastError("open NUL");
  Handle outRead, outWrite, errRead, errWrite;
  makePipe(errRead, errWrite);
  if (output != StandardOutput::nullDevice) makePipe(outRead, outWrite);
  // Nobody can read the pipe once its only reading end is closed.
  if (output == StandardOutput::closedPipe) outRead.reset();

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  // Without this flag the three handles below would be ignored.
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = nul.get();
  startup.hStdOutput = output == StandardOutput::nullDevice ? nul.get() : outWrite.get();
  startup.hStdError = errWrite.get();

  // A job bounds the processor time and takes the program (and anything it
  // starts) down when the test gives up on it.
  Handle job(::CreateJobObjectW(nullptr, nullptr));
  if (job.get() == nullptr) failWithLastError("CreateJobObject");
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION info{};
  info.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  if (limits.cpuSeconds > 0) {
    info.BasicLimitInformation.LimitFlags |= JOB_OBJECT_LIMIT_PROCESS_TIME;
    // The limit is in units of 100 ns, so 2 seconds are 20'000'000. It counts user time, not time
    // in the kernel.
    info.BasicLimitInformation.PerProcessUserTimeLimit.QuadPart = 10'000'000LL * limits.cpuSeconds;
  }
  ::SetInformationJobObject(job.get(), JobObjectExtendedLimitInformation, &info, sizeof info);

  PROCESS_INFORMATION process{};
  // Suspended, the program can neither run nor start others before it is in the job.
  // CreateProcessW may write to the command line, so it gets the string's own buffer, and the
  // Unicode flag tells it that the environment block is wide.
  if (!::CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                        CREATE_UNICODE_ENVIRONMENT | CREATE_SUSPENDED | CREATE_NO_WINDOW, environment.data(),
                        wide(workingDirectory).c_str(), &startup, &process)) {
    failWithLastError("CreateProcess " + binary);
  }
  Handle processHandle(process.hProcess);
  Handle threadHandle(process.hThread);
  ::AssignProcessToJobObject(job.get(), process.hProcess);
  ::ResumeThread(process.hThread);
  // Only the child holds the writing ends now, so the pipes end with it.
  outWrite.reset();
  errWrite.reset();

  RunResult result{-1, {}, {}};
  // The pipes are read side by side: with one reader taking them in turn, the program could stall
  // on the full pipe while the reader waits on the empty one.
  std::thread outReader;
  // outRead is null both for nullDevice, where no pipe was made, and for closedPipe, where it was
  // reset, so neither gets a reader.
  if (outRead.get() != nullptr) outReader = std::thread([&] { readAll(outRead.get(), result.out); });
  std::thread errReader([&] { readAll(errRead.get(), result.err); });

  const DWORD wait = limits.wallSeconds > 0 ? static_cast<DWORD>(limits.wallSeconds) * 1000 : INFINITE;
  // On a timeout the whole job is ended, not just the program: a process it started may hold the
  // writing ends too, and the joins below would wait for it.
  if (::WaitForSingleObject(process.hProcess, wait) == WAIT_TIMEOUT) {
    ::TerminateJobObject(job.get(), 1);
    ::WaitForSingleObject(process.hProcess, INFINITE);
  }
  // Both threads append to `result`, so they must be done before it is returned.
  if (outReader.joinable()) outReader.join();
  errReader.join();
  FILETIME created, exited, kernel, user;
  if (::GetProcessTimes(process.hProcess, &created, &exited, &kernel, &user)) {
    // A FILETIME is a 64-bit count in two halves: high 1 and low 0 mean 4294967296.
    const auto ticks = [](const FILETIME& t) {
      return (static_cast<ULONGLONG>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
    };
    // In units of 100 ns.
    childTicks.fetch_add(ticks(kernel) + ticks(user));
  }
  DWORD status = 0;
  // The status stays -1 if it cannot be read. A code such as 0xC0000005, an access violation,
  // comes out as a negative number.
  if (::GetExitCodeProcess(process.hProcess, &status)) result.status = static_cast<int>(status);
  return result;
}

std::optional<std::string> posixFilesMissing() {
  return "Windows has no FIFOs, no /dev/null or /proc to link to, and ordinary users cannot make symbolic links";
}

// Windows has no preloaded libraries to hold a run with.
std::map<std::string, std::string> pauseAtFirstFlush(const std::string&) { return {}; }

bool drivesAreNative() { return true; }

bool fileNameAllowed(const std::string& name) {
  return std::none_of(name.begin(), name.end(), [](char c) {
    // Without the cast, bytes of UTF-8 letters, negative where char is signed, would count as
    // control characters.
    return static_cast<unsigned char>(c) < 0x20 || std::string_view("<>:\"/\\|?*").find(c) != std::string_view::npos;
  });
}

std::uint64_t fileIndexOf(const std::filesystem::path& path) {
  // Access 0 asks only for the file's attributes, and full sharing lets it open while others use
  // it. FILE_FLAG_BACKUP_SEMANTICS is needed to open a directory.
  const HANDLE handle = ::CreateFileW(path.wstring().c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  BY_HANDLE_FILE_INFORMATION info{};
  const bool known = handle != INVALID_HANDLE_VALUE && ::GetFileInformationByHandle(handle, &info);
  if (handle != INVALID_HANDLE_VALUE) ::CloseHandle(handle);
  if (!known) throw std::runtime_error("can't tell which file " + path.string() + " is");
  return static_cast<std::uint64_t>(info.nFileIndexHigh) << 32 | info.nFileIndexLow;
}

void makeFifo(const std::filesystem::path& path) {
  throw std::runtime_error("no FIFO can be made on Windows: " + path.string());
}

// Ten million units of 100 ns make a second: 25'000'000 gives 2.5.
double childProcessorSeconds() { return static_cast<double>(childTicks.load()) / 1e7; }

TempDir::TempDir() {
  std::random_device seed;
  std::mt19937_64 random(seed());
  const std::filesystem::path base = std::filesystem::temp_directory_path();
  // CreateDirectoryW fails when the name exists, so two test processes that draw the same number
  // cannot share a directory. Only that failure leads to another try; others throw at once.
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::filesystem::path candidate = base / ("webtally-test-" + std::to_string(random() % 1000000000));
    if (::CreateDirectoryW(candidate.wstring().c_str(), nullptr)) {
      path_ = candidate;
      return;
    }
    if (::GetLastError() != ERROR_ALREADY_EXISTS) failWithLastError("CreateDirectory " + candidate.string());
  }
  throw std::runtime_error("no free test directory name in " + base.string());
}

TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

BackgroundRun::BackgroundRun(const std::string& binary, const std::vector<std::string>& args,
                             const std::string& workingDirectory, const std::map<std::string, std::string>& extraEnv,
                             const std::vector<std::string>& unsetEnv) {
  const std::wstring program = std::filesystem::absolute(std::filesystem::path(wide(binary))).wstring();
  std::wstring commandLine = quoted(program);
  for (const std::string& arg : args) commandLine += L" " + quoted(wide(arg));
  std::wstring environment = environmentBlock(withTestState(extraEnv, unsetEnv), unsetEnv);
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  // The sharing flags let out() and err() open the files while the program is still writing to
  // them. `inherit` makes each handle usable in the child.
  const auto open = [&](const wchar_t* name, DWORD access, DWORD how) {
    // Handle can be neither copied nor moved; returned like this, it is built directly in the
    // caller's variable.
    return Handle(
        ::CreateFileW(name, access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inherit, how, 0, nullptr));
  };
  Handle nul = open(L"NUL", GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING);
  Handle outFile = open((files_.path() / "out").wstring().c_str(), GENERIC_WRITE, CREATE_ALWAYS);
  Handle errFile = open((files_.path() / "err").wstring().c_str(), GENERIC_WRITE, CREATE_ALWAYS);
  if (nul.get() == INVALID_HANDLE_VALUE || outFile.get() == INVALID_HANDLE_VALUE ||
      errFile.get() == INVALID_HANDLE_VALUE) {
    failWithLastError("open the files of a background run");
  }
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = nul.get();
  startup.hStdOutput = outFile.get();
  startup.hStdError = errFile.get();
  PROCESS_INFORMATION process{};
  if (!::CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                        CREATE_UNICODE_ENVIRONMENT | CREATE_NO_WINDOW, environment.data(),
                        wide(workingDirectory).c_str(), &startup, &process)) {
    failWithLastError("CreateProcess " + binary);
  }
  ::CloseHandle(process.hThread);
  // The open handle keeps the exit status available after the program has ended, so wait can ask
  // for it late.
  process_ = reinterpret_cast<std::intptr_t>(process.hProcess);
}

BackgroundRun::~BackgroundRun() {
  if (process_ == -1) return;
  const HANDLE process = reinterpret_cast<HANDLE>(process_);
  // TerminateProcess only starts the ending, so the wait after it makes sure the program is gone
  // before files_ removes its directory. After wait() only the handle is left to close.
  if (!ended_) {
    ::TerminateProcess(process, 1);
    ::WaitForSingleObject(process, INFINITE);
  }
  ::CloseHandle(process);
}

void BackgroundRun::signal(int) {
  // The signal number makes no difference: the program ends with status 1 whichever is asked for.
  if (!ended_) ::TerminateProcess(reinterpret_cast<HANDLE>(process_), 1);
}

RunResult BackgroundRun::wait(int seconds) {
  const HANDLE process = reinterpret_cast<HANDLE>(process_);
  // Seconds to milliseconds: 5 becomes 5000. With 0, a program that has already ended is still not
  // taken for a timeout.
  if (::WaitForSingleObject(process, static_cast<DWORD>(seconds) * 1000) == WAIT_TIMEOUT) {
    ::TerminateProcess(process, 1);
    ::WaitForSingleObject(process, INFINITE);
  }
  ended_ = true;
  // Read only now that the program has ended, so its own output is complete.
  RunResult result{-1, out(), err()};
  DWORD status = 0;
  if (::GetExitCodeProcess(process, &status)) result.status = static_cast<int>(status);
  return result;
}
