/*
 * Exercises HostFileSystem against the real Windows file system, inside a scratch tree that a fake
 * environment maps to drive W:. The fixture builds that tree before each test and removes it
 * afterwards. The tests go in through DOS-style names such as W:\WWW\USERS.htm and check the
 * outcome from outside, with std::filesystem, plain streams or direct Windows calls. Writing runs
 * from createReplacing through write to commit, and the tests look at the directory between and
 * after these steps. Failures arrive as ProcessExit exceptions, which failureOf turns into a
 * status number and a report text to compare.
 */
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

#include <gtest/gtest.h>
#include <windows.h>

#include "base/process_exit.h"
#include "platform/host_file_system.h"
#include "platform/wide_text_win32.h"
#include "support/fake_environment.h"

namespace webtally {
namespace {

namespace fs = std::filesystem;

// The DOS number a failure report ends with, or 0 when `run` did not fail.
template <typename Run>
int failureOf(Run run, std::string* text = nullptr) {
  // ProcessExit alone is caught, so another kind of exception passes on to the test framework.
  // `text` is written only on failure; after a run that succeeds, the caller's string is as it
  // was.
  try {
    run();
  } catch (const ProcessExit& e) {
    if (text != nullptr) *text = e.text();
    return e.status();
  }
  return 0;
}

// A handle of the test's own, closed at the end of its scope.
class TestHandle {
 public:
  // Takes ownership of the handle. A failed open may be passed in too; the test then asks valid()
  // before relying on it.
  explicit TestHandle(HANDLE handle) : handle_(handle) {}
  ~TestHandle() {
    if (valid()) ::CloseHandle(handle_);
  }
  // A copy would close the same handle a second time.
  TestHandle(const TestHandle&) = delete;
  TestHandle& operator=(const TestHandle&) = delete;
  // CreateFileW signals failure with INVALID_HANDLE_VALUE, not with null, so that is the value to
  // compare with.
  bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_;
};

// Opens `path` as another program would, with the access and sharing given.
HANDLE openAsAnotherProgram(const fs::path& path, DWORD access, DWORD share) {
  // OPEN_EXISTING means a missing file gives INVALID_HANDLE_VALUE and is not created. The caller
  // must close the handle, which is why the tests wrap it in a TestHandle.
  return ::CreateFileW(path.wstring().c_str(), access, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Removes the tree `path` ("\\?\" form) with the wide calls themselves:
// std::filesystem stops at the plain path limit.
void removeTree(const std::wstring& path) {
  WIN32_FIND_DATAW found{};
  // For a path that does not exist the search fails, the loop is skipped and the final removal
  // fails quietly, so calling this on a missing tree does no harm.
  const HANDLE search = ::FindFirstFileW((path + L"\\*").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = found.cFileName;
      // `continue` in a do-while loop jumps to the condition, so FindNextFileW still moves on to
      // the next entry. Without this test, "." would make the function call itself on the same
      // directory without end.
      if (name == L"." || name == L"..") continue;
      // The attributes are reset before the deletion because DeleteFileW refuses a read-only file,
      // such as the LOCKED.htm one test makes.
      const std::wstring entry = path + L"\\" + name;
      ::SetFileAttributesW(entry.c_str(), FILE_ATTRIBUTE_NORMAL);
      if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        // Contents go first, since RemoveDirectoryW takes only an empty directory. The search
        // handle is closed before that call as well, because an open one would keep the directory
        // in place.
        removeTree(entry);
      } else {
        ::DeleteFileW(entry.c_str());
      }
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
  }
  ::RemoveDirectoryW(path.c_str());
}

// A scratch directory named through a drive letter, so names need not
// depend on the current directory.
class HostFileSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process number keeps test programs running side by side apart, and the test name does
    // the same for tests within one program.
    root = fs::temp_directory_path() / ("webtally_fs_" + std::to_string(::GetCurrentProcessId()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Process numbers are reused, so a run that was cut short may have left a tree of the same
    // name.
    removeTree(L"\\\\?\\" + root.wstring());
    // Makes the root as well. The mixed case of "Www" matters: tests ask for W:\WWW or W:/www and
    // must still arrive here.
    fs::create_directories(root / "Www");
    // `files` already exists at this point, and some tests add drives later still, so the tests
    // count on the mapping being looked up in `env` when a name is used.
    env.set("WEBTALLY_DRIVE_W", root.string());
  }
  // Runs after the test body has returned, even when an ASSERT ended it early. Streams and handles
  // local to the body are closed by then and do not block the removal.
  void TearDown() override { removeTree(L"\\\\?\\" + root.wstring()); }

  // Binary mode keeps line ends as they are on disk. A file that cannot be opened reads as an
  // empty string, so comparing with non-empty text also proves that the file is there.
  static std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Listed with the wide calls, which also reach below the plain path limit.
  static std::vector<std::string> namesIn(const fs::path& dir) {
    std::vector<std::string> names;
    WIN32_FIND_DATAW found{};
    // A directory that cannot be listed gives an empty list, the same as one without entries.
    const HANDLE search = ::FindFirstFileW((L"\\\\?\\" + dir.wstring() + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
      const std::wstring name = found.cFileName;
      if (name != L"." && name != L"..") names.push_back(utf8FromWide(name));
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
    // The search promises no order, so the names are sorted by byte value. Capitals come before
    // small letters: "USERS.htm" stands ahead of "dir.htm".
    std::sort(names.begin(), names.end());
    return names;
  }
  void writePage(const std::string& name, const std::string& content) {
    // A failure in any of the three steps leaves as an exception, and `out` is then destroyed
    // without a finished commit.
    auto out = files.createReplacing(name, LinkHandling::replaceLink);
    out->write(content);
    out->commit();
  }

  fs::path root;
  // Declared before `files`, which is built from it: members are constructed in this order and
  // destroyed in reverse.
  FakeEnvironment env;
  HostFileSystem files{env};
};

TEST_F(HostFileSystemTest, ReplacesAPageInPlaceKeepingTheSpellingOfItsName) {
  { std::ofstream(root / "Www" / "Users.htm") << "old"; }
  // The name asked for differs in case from Users.htm on disk. The listing after the commit
  // compares exact spelling, so it would show if the entry had become USERS.htm.
  auto out = files.createReplacing("W:\\WWW\\USERS.htm", LinkHandling::replaceLink);
  out->write("new ");
  out->write("page");
  EXPECT_EQ(slurp(root / "Www" / "Users.htm"), "old");  // untouched until complete
  EXPECT_EQ(namesIn(root / "Www").size(), 2u);          // the page and its temporary file
  out->commit();
  EXPECT_EQ(slurp(root / "Www" / "Users.htm"), "new page");
  EXPECT_EQ(namesIn(root / "Www"), std::vector<std::string>{"Users.htm"});

  // Here there is no page to replace, and the name uses forward slashes.
  writePage("W:/Www/NEW.htm", "first");
  EXPECT_EQ(slurp(root / "Www" / "NEW.htm"), "first");
}

// Which file a path is and when it was last written.
struct FileStamp {
  std::uint64_t index = 0;
  std::uint64_t written = 0;
};
// When the file cannot be opened or queried both numbers are 0, so two failed stamps would compare
// equal. The tests check the page's content separately.
FileStamp stampOf(const fs::path& path) {
  // Access 0 asks for the file's attributes alone, not its data, and the full sharing lets other
  // programs go on using it.
  const TestHandle handle(openAsAnotherProgram(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE));
  BY_HANDLE_FILE_INFORMATION info{};
  if (!handle.valid() || !::GetFileInformationByHandle(handle.get(), &info)) return {};
  // Each half is widened before the shift, as shifting a 32-bit value by 32 is undefined. A high
  // half of 1 and a low half of 2 give 4294967298.
  return {static_cast<std::uint64_t>(info.nFileIndexHigh) << 32 | info.nFileIndexLow,
          static_cast<std::uint64_t>(info.ftLastWriteTime.dwHighDateTime) << 32 | info.ftLastWriteTime.dwLowDateTime};
}

// A page written with the bytes it already holds is left alone: same file,
// same last-write time, no temporary file; any other content replaces it.
TEST_F(HostFileSystemTest, APageThatComesOutTheSameIsLeftAsItIs) {
  const fs::path page = root / "Www" / "USERS.htm";
  // The length is 204817 bytes. Being odd, it is no multiple of a power-of-two block size, so the
  // last block is a partly filled one.
  const std::string big(200 * 1024 + 17, 'x');  // more than one block compared
  struct Case {
    const char* name;
    std::string old;
    std::string written;
    bool kept;
  };
  // The third case has the same length and differs only in its final byte, so a comparison that
  // stops early would wrongly keep the page. In the fourth the first nine bytes agree and only the
  // length tells them apart.
  const Case cases[] = {
      {"the same bytes", "same page", "same page", true},
      {"the same bytes, several blocks", big, big, true},
      {"one byte differs in the last block", big, big.substr(0, big.size() - 1) + "y", false},
      {"a byte more", "same page", "same page!", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from a new file. On the first pass there is nothing to remove, which
    // fs::remove does not treat as an error.
    fs::remove(page);
    { std::ofstream(page, std::ios::binary) << c.old; }
    {
      // An old time, so that a replacement would show in the time as well.
      const TestHandle handle(openAsAnotherProgram(page, FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ));
      // FILETIME takes the low half first, then the high half.
      const FILETIME old{0x5A3B8000, 0x01C0B7C9};
      ASSERT_TRUE(::SetFileTime(handle.get(), nullptr, nullptr, &old));
    }
    // Taken after the time was set back and before the page is written, so that a difference can
    // come only from writePage.
    const FileStamp before = stampOf(page);
    writePage("W:\\WWW\\USERS.htm", c.written);
    const FileStamp after = stampOf(page);
    EXPECT_EQ(slurp(page), c.written);
    // Checked in both directions: a kept page must have the same index and time, and a replaced
    // one must differ in both.
    EXPECT_EQ(after.index == before.index, c.kept);
    EXPECT_EQ(after.written == before.written, c.kept);
    EXPECT_EQ(namesIn(root / "Www"), std::vector<std::string>{"USERS.htm"});
  }
}

TEST_F(HostFileSystemTest, AnUnfinishedPageLeavesNothingBehind) {
  { std::ofstream(root / "Www" / "HISTORY.htm") << "old"; }
  {
    // `out` goes out of scope without a commit, and its destruction must discard the temporary
    // file and leave the old page.
    auto out = files.createReplacing("W:/www/history.htm", LinkHandling::replaceLink);
    out->write("half a page");
  }
  EXPECT_EQ(slurp(root / "Www" / "HISTORY.htm"), "old");
  EXPECT_EQ(namesIn(root / "Www"), std::vector<std::string>{"HISTORY.htm"});
}

TEST_F(HostFileSystemTest, ReadsFilesFoundInAnyLetterCase) {
  fs::create_directories(root / "DATA");
  { std::ofstream(root / "DATA" / "USERS.DAT", std::ios::binary) << "abcdef"; }
  EXPECT_TRUE(files.fileExists("w:\\data\\users.dat"));
  // No separator follows the drive here, yet the name still counts from the mapped root; the two
  // kinds of slash may also be mixed.
  EXPECT_TRUE(files.fileExists("w:data/users.dat"));
  // Each of the two questions answers false for the other kind of entry: a directory is no file,
  // and further down USERS.DAT is no directory.
  EXPECT_FALSE(files.fileExists("W:\\DATA"));
  EXPECT_FALSE(files.fileExists("W:\\DATA\\NONE.DAT"));
  EXPECT_TRUE(files.directoryExists("W:\\Data\\"));
  EXPECT_TRUE(files.directoryExists("W:"));
  EXPECT_FALSE(files.directoryExists("W:\\DATA\\USERS.DAT"));
  auto in = files.openRead("W:\\data\\Users.Dat");
  EXPECT_EQ(in->size(), 6u);
  std::uint8_t buf[4];
  // Four bytes are asked for at offset 4 of a 6-byte file, so only the last two, "ef", arrive.
  // Reading at or past the end gives 0 bytes and is not a failure.
  EXPECT_EQ(in->readAt(4, buf), 2u);
  EXPECT_EQ(buf[0], 'e');
  EXPECT_EQ(in->readAt(6, buf), 0u);
  EXPECT_EQ(in->readAt(100, buf), 0u);
}

TEST_F(HostFileSystemTest, NamesWithoutAMappedDriveAreTheSystemsOwn) {
  { std::ofstream(root / "Www" / "plain.dat") << "plain"; }
  // The directory as Windows names it, and a name relative to the
  // current directory.
  EXPECT_TRUE(files.fileExists((root / "Www" / "plain.dat").string()));
  const fs::path before = fs::current_path();
  // The current directory belongs to the whole process, so it has to be put back before the test
  // ends.
  fs::current_path(root);
  EXPECT_TRUE(files.fileExists("Www\\plain.dat"));
  EXPECT_TRUE(files.fileExists("./WWW/PLAIN.DAT"));
  // Asked while `root` is current but compared after the change back, so the result must already
  // be absolute.
  const auto path = files.hostPath("Www\\plain.dat");
  // Comes before the ASSERT, which would leave the test at once. Windows does not remove a
  // directory that is some process's current one, so TearDown would fail to clear the tree.
  fs::current_path(before);
  ASSERT_TRUE(path);
  EXPECT_EQ(fs::path(*path), root / "Www" / "plain.dat");
}

TEST_F(HostFileSystemTest, HostPathsAreAbsoluteWindowsPaths) {
  { std::ofstream(root / "Www" / "Users.htm") << "page"; }
  const std::string rootText = root.string();
  struct Case {
    const char* name;
    std::string path;
  };
  // The path need not exist: "new" and "missing" are never made. A separator at the end is dropped
  // from the result.
  const std::vector<Case> cases = {
      {"W:\\WWW\\Users.htm", rootText + "\\Www\\Users.htm"},
      {"W:/Www/new/page.htm", rootText + "\\Www\\new\\page.htm"},
      {"W:", rootText},
      {"W:\\Www\\", rootText + "\\Www"},
      {"W:\\missing\\", rootText + "\\missing"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto path = files.hostPath(c.name);
    ASSERT_TRUE(path);
    // The comparison ignores letter case (the TRUE), so this test fixes where the path leads but
    // not how it is spelled. The -1 means that the text runs to its terminating NUL.
    EXPECT_EQ(::CompareStringOrdinal(wideFromUtf8(*path).c_str(), -1, wideFromUtf8(c.path).c_str(), -1, TRUE),
              CSTR_EQUAL)
        << *path;
  }
}

TEST_F(HostFileSystemTest, FailuresGiveTheDosNumberAndNameTheFile) {
  { std::ofstream(root / "Www" / "USERS.htm") << "old"; }
  { std::ofstream(root / "Www" / "LOCKED.htm") << "locked"; }
  ASSERT_TRUE(::SetFileAttributesW((root / "Www" / "LOCKED.htm").wstring().c_str(), FILE_ATTRIBUTE_READONLY));
  fs::create_directories(root / "Www" / "dir.htm");
  struct Case {
    const char* what;
    std::function<void()> run;
    int status;
    std::string report;  // the part after "Runtime error N at "; empty: not checked
  };
  // `name` is captured as a pointer, which stays good because the cases pass string literals.
  // Nothing is opened until failureOf calls the function.
  const auto open = [&](const char* name) { return [this, name] { files.openRead(name); }; };
  const auto create = [&](const char* name) { return [this, name] { writePage(name, "new"); }; };
  const std::vector<Case> cases = {
      {"open of a missing file", open("W:\\WWW\\NONE.DAT"), dos_error::fileNotFound, ""},
      {"open in a missing directory", open("W:\\NONE\\USERS.DAT"), dos_error::pathNotFound, ""},
      {"open of a directory", open("W:\\WWW"), dos_error::accessDenied, "open of W:\\WWW (not a regular file)"},
      {"open of NUL", open("W:\\WWW\\NUL"), dos_error::accessDenied, "open of W:\\WWW\\NUL (not a regular file)"},
      {"open of CON", open("CON"), dos_error::accessDenied, "open of CON (not a regular file)"},
      {"open of a named pipe", open("\\\\.\\pipe\\webtally"), dos_error::accessDenied, ""},
      {"create in a missing directory", create("W:\\NOPE\\USERS.htm"), dos_error::pathNotFound,
       "create of W:\\NOPE\\USERS.htm (directory not found)"},
      {"create of a name ending in a separator", create("W:\\WWW\\"), dos_error::pathNotFound,
       "create of W:\\WWW\\ (directory not found)"},
      {"create over a directory", create("W:\\WWW\\DIR.HTM"), dos_error::accessDenied,
       "create of W:\\WWW\\DIR.HTM (is a directory)"},
      {"create over a read-only page", create("W:\\WWW\\LOCKED.htm"), dos_error::accessDenied,
       "create of W:\\WWW\\LOCKED.htm (the file is read-only)"},
      {"create of NUL", create("W:\\WWW\\NUL"), dos_error::accessDenied, "create of W:\\WWW\\NUL (not a regular file)"},
      {"create of a name with a wildcard", create("W:\\WWW\\*.htm"), dos_error::pathNotFound, ""},
      {"create of a stream of a page", create("W:\\WWW\\USERS.htm:extra"), dos_error::pathNotFound, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new string for each case, so that a report from the case before cannot satisfy this one.
    std::string report;
    EXPECT_EQ(failureOf(c.run, &report), c.status);
    if (!c.report.empty()) {
      // For the directory case this builds "Runtime error 5 at create of W:\WWW\DIR.HTM (is a
      // directory)." The name appears as the caller wrote it, not as spelled on disk.
      EXPECT_EQ(report, "Runtime error " + std::to_string(c.status) + " at " + c.report + ".");
    }
  }
  // After all the refusals both pages hold their old content, and the listing shows neither a
  // temporary file nor a new entry.
  EXPECT_EQ(slurp(root / "Www" / "USERS.htm"), "old");
  EXPECT_EQ(slurp(root / "Www" / "LOCKED.htm"), "locked");
  EXPECT_EQ(namesIn(root / "Www"), (std::vector<std::string>{"LOCKED.htm", "USERS.htm", "dir.htm"}));
}

TEST_F(HostFileSystemTest, AMissingFileIsReportedInWindowsWords) {
  std::string report;
  EXPECT_EQ(failureOf([&] { files.openRead("W:\\WWW\\NONE.DAT"); }, &report), dos_error::fileNotFound);
  // The reason is the system's text, in parentheses, without a full stop of
  // its own before the report's.
  EXPECT_EQ(report.rfind("Runtime error 2 at open of W:\\WWW\\NONE.DAT (", 0), 0u) << report;
  // Together these two checks demand exactly one full stop, after the closing parenthesis. The
  // wording between the parentheses is left open, as it depends on the system's language.
  EXPECT_EQ(report.substr(report.size() - 2), ").") << report;
  EXPECT_EQ(report.find(".)."), std::string::npos) << report;
}

TEST_F(HostFileSystemTest, ReadsAFileTheBbsHoldsOpenForWriting) {
  { std::ofstream(root / "Www" / "NODES.DAT", std::ios::binary) << "node 1"; }
  struct Case {
    const char* what;
    DWORD share;
  };
  // The first case needs a reader that itself allows others to write, or Windows refuses the open
  // because a writer is already there. The second needs a reader that asks for reading only, since
  // that is all the holder shares.
  const std::vector<Case> cases = {
      {"shared for reading and writing", FILE_SHARE_READ | FILE_SHARE_WRITE},
      {"shared for reading", FILE_SHARE_READ},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const TestHandle bbs(openAsAnotherProgram(root / "Www" / "NODES.DAT", GENERIC_READ | GENERIC_WRITE, c.share));
    ASSERT_TRUE(bbs.valid());
    // `in` is declared after `bbs` and so closes first; both are closed before the next case opens
    // the file with other sharing.
    auto in = files.openRead("W:\\WWW\\NODES.DAT");
    std::uint8_t buf[6];
    EXPECT_EQ(in->readAt(0, buf), 6u);
    EXPECT_EQ(std::string(buf, buf + 6), "node 1");
  }
}

TEST_F(HostFileSystemTest, APageHeldOpenWithoutSharingIsRefusedBeforeItIsWritten) {
  { std::ofstream(root / "Www" / "USERS.htm") << "old"; }
  std::string report;
  {
    // Sharing 0 refuses others access to the data while the handle is open. The block ends before
    // slurp reads the page, which would otherwise come back empty.
    const TestHandle browser(openAsAnotherProgram(root / "Www" / "USERS.htm", GENERIC_READ, 0));
    ASSERT_TRUE(browser.valid());
    EXPECT_EQ(failureOf([&] { writePage("W:\\WWW\\USERS.htm", "new"); }, &report), dos_error::accessDenied);
  }
  // Refused when the page is begun, as "webtally check" begins it, not
  // only at the rename after the whole page was built.
  EXPECT_EQ(
      report.rfind("Runtime error 5 at create of W:\\WWW\\USERS.htm (another program may have the file open: ", 0), 0u)
      << report;
  EXPECT_EQ(slurp(root / "Www" / "USERS.htm"), "old");
  EXPECT_EQ(namesIn(root / "Www"), std::vector<std::string>{"USERS.htm"});
}

TEST_F(HostFileSystemTest, CreatingInAMissingDirectoryIsPathNotFound) {
  // No write or commit follows, so the failure must come from createReplacing itself.
  EXPECT_EQ(failureOf([&] { files.createReplacing("W:\\NOPE\\USERS.htm", LinkHandling::replaceLink); }),
            dos_error::pathNotFound);
  // A drive mapped to a directory that is not there.
  env.set("WEBTALLY_DRIVE_Q", (root / "gone").string());
  std::string report;
  EXPECT_EQ(failureOf([&] { files.createReplacing("Q:\\USERS.htm", LinkHandling::replaceLink); }, &report),
            dos_error::pathNotFound);
  // The report gives the Q: name the caller used, not the directory behind the drive.
  EXPECT_EQ(report, "Runtime error 3 at create of Q:\\USERS.htm (directory not found).");
}

TEST_F(HostFileSystemTest, MakesADirectoryInsideAnExistingOne) {
  // A separator at the end of the name is accepted. The result is checked once through
  // std::filesystem and once through the class under test.
  files.createDirectory("W:\\WWW\\TEMPLATES\\");
  EXPECT_TRUE(fs::is_directory(root / "Www" / "TEMPLATES"));
  EXPECT_TRUE(files.directoryExists("w:\\www\\templates"));

  struct Case {
    const char* name;
    int status;
  };
  // An existing directory is an error here, not a silent success, and only the last part of a path
  // is made: a missing parent fails.
  const std::vector<Case> failures = {
      {"W:\\WWW\\TEMPLATES", dos_error::accessDenied},  // exists already
      {"W:\\NOPE\\TEMPLATES", dos_error::pathNotFound},
  };
  for (const Case& c : failures) {
    SCOPED_TRACE(c.name);
    std::string report;
    EXPECT_EQ(failureOf([&] { files.createDirectory(c.name); }, &report), c.status);
    EXPECT_NE(report.find(std::string("mkdir of ") + c.name), std::string::npos) << report;
  }
}

TEST_F(HostFileSystemTest, ANameHoldingANulByteIsNeverFoundNorCreated) {
  // The system would read each name only up to the NUL, and so find or
  // replace USERS.DAT, or make the directory Www.
  { std::ofstream(root / "Www" / "USERS.DAT") << "users"; }
  // The NUL is appended as a char because a literal converted to a string would stop at it. Adding
  // ".hta" then gives a name whose part before the NUL is an existing file.
  const std::string users = std::string("W:\\WWW\\USERS.DAT") + '\0';
  struct Case {
    const char* name;
    std::function<void()> run;
    int status;  // 0: must not fail, and must find nothing
  };
  // The functions refer to `users` by reference, so it must outlive the loop. The first three hold
  // their own expectation, and status 0 adds that they raise no failure.
  const std::vector<Case> cases = {
      {"fileExists", [&] { EXPECT_FALSE(files.fileExists(users + ".hta")); }, 0},
      {"directoryExists", [&] { EXPECT_FALSE(files.directoryExists(std::string("W:\\WWW") + '\0' + "X")); }, 0},
      {"identity", [&] { EXPECT_EQ(files.identity(users + ".hta"), std::nullopt); }, 0},
      {"openRead", [&] { files.openRead(users + ".hta"); }, dos_error::fileNotFound},
      {"createReplacing the link", [&] { files.createReplacing(users + ".htm", LinkHandling::replaceLink)->commit(); },
       dos_error::pathNotFound},
      {"createReplacing the target",
       [&] { files.createReplacing(users + ".htm", LinkHandling::replaceTarget)->commit(); }, dos_error::pathNotFound},
      {"createDirectory", [&] { files.createDirectory(std::string("W:\\WWW") + '\0' + "\\NEW"); },
       dos_error::pathNotFound},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(failureOf(c.run), c.status);
    // Checked after each case, so a page replaced or a directory made by mistake is pinned to the
    // call that did it.
    EXPECT_EQ(slurp(root / "Www" / "USERS.DAT"), "users");
    EXPECT_EQ(namesIn(root / "Www"), std::vector<std::string>{"USERS.DAT"});
  }
}

TEST_F(HostFileSystemTest, IdentityTellsWhichNamesLeadToOneFile) {
  fs::create_directories(root / "DATA");
  { std::ofstream(root / "DATA" / "USERS.DAT") << "users"; }
  { std::ofstream(root / "DATA" / "OTHER.DAT") << "users"; }
  // The new name comes first and the existing file second. Both names then stand for one file,
  // whereas OTHER.DAT merely holds the same text, so comparing content would give the wrong
  // answer.
  ASSERT_TRUE(::CreateHardLinkW((root / "Www" / "hard.htm").wstring().c_str(),
                                (root / "DATA" / "USERS.DAT").wstring().c_str(), nullptr));
  const auto users = files.identity("W:\\DATA\\USERS.DAT");
  ASSERT_TRUE(users);
  struct Case {
    const char* name;
    bool same;
  };
  const std::vector<Case> cases = {
      {"w:\\data\\users.dat", true},
      {"W:\\WWW\\HARD.HTM", true},
      {"W:\\DATA\\OTHER.DAT", false},
      {"W:\\WWW\\missing.htm", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A missing file yields no identity, which differs from `users` because that was asserted to
    // hold one.
    EXPECT_EQ(files.identity(c.name) == users, c.same);
  }
  EXPECT_EQ(files.identity("W:\\WWW\\missing.htm"), std::nullopt);
  EXPECT_EQ(files.identity("NUL"), std::nullopt);
}

TEST_F(HostFileSystemTest, APageDeeperThanThePlainPathLimitIsWritten) {
  // Parts of 60 letters are added until the path has at least 300 characters (MAX_PATH is 260).
  // Each adds 61 with its separator: a root of 50 grows to 111, 172, 233, 294 and stops at 355.
  fs::path deep = root;
  while (deep.wstring().size() < MAX_PATH + 40) deep /= std::string(60, 'd');
  // CreateDirectoryW makes only the last part of a path, so the levels are made one by one from
  // the root down. The prefix lifts the plain length limit.
  for (fs::path dir = root; dir != deep;) {
    dir /= std::string(60, 'd');
    ASSERT_TRUE(::CreateDirectoryW((L"\\\\?\\" + dir.wstring()).c_str(), nullptr));
  }
  env.set("WEBTALLY_DRIVE_D", deep.string());

  writePage("D:\\USERS.htm", "page");
  EXPECT_TRUE(files.fileExists("D:\\USERS.htm"));
  auto in = files.openRead("D:\\users.htm");
  EXPECT_EQ(in->size(), 4u);
  // Closes the reader, so that the replacement below does not run into a file still open.
  in.reset();
  // "again" is one byte longer than "page", so the size alone shows that the second write took
  // effect.
  writePage("D:\\USERS.htm", "again");
  EXPECT_EQ(files.openRead("D:\\USERS.htm")->size(), 5u);
  files.createDirectory("D:\\SUB");
  EXPECT_TRUE(files.directoryExists("D:\\SUB"));
  EXPECT_TRUE(files.identity("D:\\USERS.htm"));
  EXPECT_EQ(namesIn(deep), (std::vector<std::string>{"SUB", "USERS.htm"}));
}

TEST_F(HostFileSystemTest, ASettingsFileThatIsALinkIsReplacedWhereTheLinkLeads) {
  fs::create_directories(root / "Cfg");
  fs::create_directories(root / "store");
  { std::ofstream(root / "store" / "webtally.cfg") << "old settings"; }
  const fs::path link = root / "Cfg" / "webtally.cfg";
  // Making links takes a privilege or the developer mode; some systems
  // claim success and make nothing.
  const bool made = ::CreateSymbolicLinkW(link.wstring().c_str(), (root / "store" / "webtally.cfg").wstring().c_str(),
                                          SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE);
  // GetFileAttributesW describes the link itself and does not follow it, so the reparse bit tells
  // whether a link really exists.
  const DWORD attributes = ::GetFileAttributesW(link.wstring().c_str());
  // INVALID_FILE_ATTRIBUTES has every bit set and would pass for a link in the bit test, so it is
  // ruled out first.
  if (!made || attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
    GTEST_SKIP() << "no symbolic link could be made here";
  }

  auto out = files.createReplacing("W:\\CFG\\WEBTALLY.CFG", LinkHandling::replaceTarget);
  out->write("new settings");
  out->commit();
  // The link must still be a link while the new text sits in the file it points to. The listing of
  // "store" shows that no temporary file stayed there.
  EXPECT_NE(::GetFileAttributesW(link.wstring().c_str()) & FILE_ATTRIBUTE_REPARSE_POINT, 0u);
  EXPECT_EQ(slurp(root / "store" / "webtally.cfg"), "new settings");
  EXPECT_EQ(namesIn(root / "store"), std::vector<std::string>{"webtally.cfg"});

  // A page that is a link is replaced by a file of its own.
  writePage("W:\\CFG\\WEBTALLY.CFG", "a page");
  // writePage uses replaceLink, so the same name now leads to an ordinary file, and the former
  // target keeps the settings written before.
  EXPECT_EQ(::GetFileAttributesW(link.wstring().c_str()) & FILE_ATTRIBUTE_REPARSE_POINT, 0u);
  EXPECT_EQ(slurp(link), "a page");
  EXPECT_EQ(slurp(root / "store" / "webtally.cfg"), "new settings");
}

}  // namespace
}  // namespace webtally
