#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <windows.h>

#include "platform/host_file_system.h"
#include "platform/process.h"
#include "platform/process_environment.h"

namespace webtally {
namespace {

namespace fs = std::filesystem;

// Set in the child this test starts: the directory it writes its page in.
constexpr wchar_t kChildDirectory[] = L"WEBTALLY_TEST_CLEANUP_DIR";

std::vector<std::string> namesIn(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Keeps this process running through the Ctrl-C it sends its child.
BOOL WINAPI letCtrlCPass(DWORD event) { return event == CTRL_C_EVENT; }

// The child's part: begins a page and waits to be ended.
void writeHalfAPageAndWait(const std::string& dir) {
  prepareProcess();
  ProcessEnvironment env;
  HostFileSystem files(env);
  auto out = files.createReplacing(dir + "\\USERS.htm", LinkHandling::replaceLink);
  out->write("half a page");
  ::Sleep(20000);
  ADD_FAILURE() << "not ended by the console event";
}

TEST(TempFileCleanupTest, CtrlCRemovesTheTemporaryFileOfAPageBeingWritten) {
  wchar_t childDir[MAX_PATH];
  if (const DWORD got = ::GetEnvironmentVariableW(kChildDirectory, childDir, MAX_PATH); got > 0 && got < MAX_PATH) {
    writeHalfAPageAndWait(fs::path(childDir).string());
    return;
  }

  const fs::path dir = fs::temp_directory_path() / ("webtally_cleanup_" + std::to_string(::GetCurrentProcessId()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  { std::ofstream(dir / "USERS.htm") << "old"; }

  // The same test, run as a child on this console.
  wchar_t self[MAX_PATH];
  ASSERT_GT(::GetModuleFileNameW(nullptr, self, MAX_PATH), 0u);
  std::wstring command = L"\"" + std::wstring(self) + L"\" --gtest_filter=TempFileCleanupTest.*";
  ASSERT_TRUE(::SetEnvironmentVariableW(kChildDirectory, dir.wstring().c_str()));
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION child{};
  const BOOL started =
      ::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &child);
  ::SetEnvironmentVariableW(kChildDirectory, nullptr);
  ASSERT_TRUE(started) << ::GetLastError();
  ::CloseHandle(child.hThread);

  // Waits until the temporary file is there.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (namesIn(dir).size() < 2 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  const bool begun = namesIn(dir).size() == 2;
  // Sent to every process of the console, this one too, which lets it
  // pass: a child of its own process group gets no Ctrl-C, and Wine sends
  // no Ctrl-Break to one process group.
  ::SetConsoleCtrlHandler(letCtrlCPass, TRUE);
  const bool sent = begun && ::GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
  const DWORD sendError = sent ? ERROR_SUCCESS : ::GetLastError();
  const bool ended = sent && ::WaitForSingleObject(child.hProcess, 10000) == WAIT_OBJECT_0;
  ::SetConsoleCtrlHandler(letCtrlCPass, FALSE);
  if (!ended) {
    ::TerminateProcess(child.hProcess, 1);
    ::WaitForSingleObject(child.hProcess, 10000);
  }
  ::CloseHandle(child.hProcess);
  const std::vector<std::string> left = namesIn(dir);
  std::string page;
  {
    std::ifstream in(dir / "USERS.htm", std::ios::binary);
    page.assign(std::istreambuf_iterator<char>(in), {});
  }
  fs::remove_all(dir);
  ASSERT_TRUE(begun) << "the child began no page";
  if (!sent) GTEST_SKIP() << "no console to send the event through (error " << sendError << ")";
  ASSERT_TRUE(ended) << "the child did not end";
  EXPECT_EQ(left, std::vector<std::string>{"USERS.htm"});
  EXPECT_EQ(page, "old");
}

}  // namespace
}  // namespace webtally
