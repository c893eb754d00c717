#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/process_exit.h"
#include "platform/host_file_system.h"
#include "support/fake_environment.h"

namespace webtally {
namespace {

namespace fs = std::filesystem;

// A scratch directory named through a drive letter, so names need not
// depend on the current directory.
class HostFileSystemTest : public ::testing::Test {
 protected:
  // The process id and the test's name make the directory's name, so tests run side by side do not
  // share one. Whatever a broken-off run left under the same name is removed first.
  void SetUp() override {
    root = fs::temp_directory_path() / ("webtally_fs_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root);
    // The entry is "Www" while the tests mostly write "WWW", so they pass only if components are
    // matched without regard to letter case.
    fs::create_directories(root / "Www");
    // The file system object was built before this variable is set, so the tests rely on the drive
    // being looked up when a name is used.
    env.set("WEBTALLY_DRIVE_W", root.string());
  }
  void TearDown() override { fs::remove_all(root); }

  // A file that cannot be opened reads as an empty string, just like an empty file; a comparison
  // with "" therefore does not show that the file exists.
  static std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Hidden entries are listed too, which is how a left-over temporary file is noticed. The
  // iterator promises no order, so the names are sorted before they are compared.
  std::vector<std::string> namesIn(const fs::path& dir) const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path root;
  FakeEnvironment env;
  // Declared after env, which it is built from, so that env is there first and is destroyed last.
  HostFileSystem files{env};
};

TEST_F(HostFileSystemTest, ReplacesAPageInPlaceKeepingItsPermissions) {
  { std::ofstream(root / "Www" / "Users.htm") << "old"; }
  ::chmod((root / "Www" / "Users.htm").c_str(), 0644);
  // The name differs from the entry in letter case. The listing further down shows that Users.htm
  // itself was replaced and no USERS.htm was made beside it.
  auto out = files.createReplacing("W:\\WWW\\USERS.htm", LinkHandling::replaceLink);
  out->write("new ");
  out->write("page");
  EXPECT_EQ(slurp(root / "Www" / "Users.htm"), "old");  // untouched until complete
  out->commit();
  EXPECT_EQ(slurp(root / "Www" / "Users.htm"), "new page");
  EXPECT_EQ(namesIn(root / "Www"), std::vector<std::string>{"Users.htm"});
  struct stat st {};
  ASSERT_EQ(::stat((root / "Www" / "Users.htm").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0644u);
}

// A page written with the bytes it already holds is left alone: same
// inode, same modification time, no temporary file. Any other content, or
// anything but a regular file at the name, is replaced as ever.
TEST_F(HostFileSystemTest, APageThatComesOutTheSameIsLeftAsItIs) {
  const fs::path page = root / "Www" / "USERS.htm";
  // 204817 bytes: the odd 17 leave a short last block whenever the block size is a larger power of
  // two.
  const std::string big(200 * 1024 + 17, 'x');  // more than one block compared
  struct Case {
    const char* name;
    std::string old;
    std::string written;
    bool kept;
  };
  // In the last row "same pag" agrees with the old page in all its bytes, so no write() shows a
  // difference; only the length known at commit() does.
  const Case cases[] = {
      {"the same bytes", "same page", "same page", true},
      {"the same bytes, several blocks", big, big, true},
      {"both empty", "", "", true},
      {"one byte differs in the last block", big, big.substr(0, big.size() - 1) + "y", false},
      {"a byte more", "same page", "same page!", false},
      {"a byte less", "same page", "same pag", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    { std::ofstream(page, std::ios::binary) << c.old; }
    // An old time, so that a replacement would show in the time as well.
    const timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, page.c_str(), times, 0), 0);
    struct stat before {};
    ASSERT_EQ(::stat(page.c_str(), &before), 0);
    // In two writes, as pages are written in blocks.
    auto out = files.createReplacing("W:\\WWW\\USERS.htm", LinkHandling::replaceLink);
    // The nine bytes of "same page" go out as four and five. For the empty page both writes are
    // empty, and the page must still be kept.
    out->write(std::string_view(c.written).substr(0, c.written.size() / 2));
    out->write(std::string_view(c.written).substr(c.written.size() / 2));
    out->commit();
    struct stat after {};
    ASSERT_EQ(::stat(page.c_str(), &after), 0);
    EXPECT_EQ(slurp(page), c.written);
    // The temporary file and the old page exist at the same time and so have different inodes; an
    // equal number afterwards means that the old file was kept.
    EXPECT_EQ(after.st_ino == before.st_ino, c.kept);
    EXPECT_EQ(after.st_mtime == before.st_mtime, c.kept);
    EXPECT_EQ(namesIn(root / "Www"), std::vector<std::string>{"USERS.htm"});
  }

  // A link to a file that holds the same bytes is still replaced by a file.
  { std::ofstream(root / "elsewhere.htm", std::ios::binary) << "same page"; }
  // The page has to go first, because create_symlink fails on a name that is taken.
  fs::remove(page);
  fs::create_symlink(root / "elsewhere.htm", page);
  auto out = files.createReplacing("W:\\WWW\\USERS.htm", LinkHandling::replaceLink);
  out->write("same page");
  out->commit();
  EXPECT_FALSE(fs::is_symlink(page));
  EXPECT_EQ(slurp(page), "same page");
}

TEST_F(HostFileSystemTest, AReplacedFileKeepsItsOwnerAndGroup) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can give a file to another user to show it";
  // A page the web server reads through its group, and a settings file of
  // another user reached through a link: both stay whose they were.
  struct Case {
    const char* name;
    const char* file;  // under the root
    const char* dosName;
    LinkHandling links;
    uid_t uid;
    gid_t gid;
  };
  const std::vector<Case> cases = {
      {"a page of another group", "Www/Users.htm", "W:\\WWW\\USERS.htm", LinkHandling::replaceLink, 0, 65534},
      {"a page of another owner and group", "Www/Users.htm", "W:\\WWW\\USERS.htm", LinkHandling::replaceLink, 65534,
       65534},
      {"a settings file behind a link", "Cfg/webtally.cfg", "W:\\webtally.cfg", LinkHandling::replaceTarget, 65534,
       65534},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::create_directories((root / c.file).parent_path());
    { std::ofstream(root / c.file) << "old"; }
    ASSERT_EQ(::chown((root / c.file).c_str(), c.uid, c.gid), 0) << std::strerror(errno);
    // Under 0640 others may not read at all, so a page that lost its group would be closed to a
    // server that reads through that group.
    ASSERT_EQ(::chmod((root / c.file).c_str(), 0640), 0);
    if (c.links == LinkHandling::replaceTarget) {
      // On the first use there is no link yet, and remove then just returns false. The new link's
      // relative text is read from the directory the link is in, not from the current one.
      fs::remove(root / "webtally.cfg");
      fs::create_symlink(fs::path("Cfg") / "webtally.cfg", root / "webtally.cfg");
    }
    auto out = files.createReplacing(c.dosName, c.links);
    out->write("new");
    out->commit();
    // Asked after commit(), when the new file has taken the old one's place; root may hand on both
    // owner and group, so there is nothing to report.
    EXPECT_EQ(out->ownershipLost(), std::nullopt);
    struct stat st {};
    // Looks at the file's own path and not at the link, so the settings row checks what the link
    // leads to.
    ASSERT_EQ(::stat((root / c.file).c_str(), &st), 0);
    EXPECT_EQ(slurp(root / c.file), "new");
    EXPECT_EQ(st.st_uid, c.uid);
    EXPECT_EQ(st.st_gid, c.gid);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
  }
}

TEST_F(HostFileSystemTest, AnUnfinishedPageLeavesNothingBehind) {
  { std::ofstream(root / "Www" / "HISTORY.htm") << "old"; }
  {
    // The block ends without commit(), so the output's destructor is what must clear the temporary
    // file away.
    auto out = files.createReplacing("W:/www/history.htm", LinkHandling::replaceLink);
    out->write("half a page");
  }
  EXPECT_EQ(slurp(root / "Www" / "HISTORY.htm"), "old");
  EXPECT_EQ(namesIn(root / "Www"), std::vector<std::string>{"HISTORY.htm"});
}

// A damaged file is set aside under a new name: it keeps its bytes, and
// whatever already has that name is never replaced.
TEST_F(HostFileSystemTest, RenamingAFileNeverReplacesAnother) {
  { std::ofstream(root / "Www" / "Kept.dat") << "kept"; }
  // KEPT.DAT finds the entry Kept.dat, while the new name shows up in the directory spelled
  // exactly as given here.
  files.renameFile("W:\\WWW\\KEPT.DAT", "W:\\WWW\\Kept.dat.bad");
  EXPECT_EQ(namesIn(root / "Www"), std::vector<std::string>{"Kept.dat.bad"});
  EXPECT_EQ(slurp(root / "Www" / "Kept.dat.bad"), "kept");

  { std::ofstream(root / "Www" / "Kept.dat") << "new"; }
  try {
    files.renameFile("W:\\WWW\\Kept.dat", "W:\\WWW\\Kept.dat.bad");
    ADD_FAILURE() << "an existing name was replaced";
  } catch (const ProcessExit& e) {
    // A taken name is reported as access denied, and both files must then still hold their own
    // bytes.
    EXPECT_EQ(e.status(), dos_error::accessDenied);
  }
  EXPECT_EQ(slurp(root / "Www" / "Kept.dat"), "new");
  EXPECT_EQ(slurp(root / "Www" / "Kept.dat.bad"), "kept");
  EXPECT_THROW(files.renameFile("W:\\WWW\\NONE.DAT", "W:\\WWW\\X"), ProcessExit);
  fs::create_directories(root / "Www" / "Dir");
  // The directory exists and the new name is free, so what fails here is that the entry is no
  // regular file.
  EXPECT_THROW(files.renameFile("W:\\WWW\\DIR", "W:\\WWW\\Y"), ProcessExit);
}

TEST_F(HostFileSystemTest, ReadsFilesFoundInAnyLetterCase) {
  fs::create_directories(root / "DATA");
  { std::ofstream(root / "DATA" / "USERS.DAT", std::ios::binary) << "abcdef"; }
  EXPECT_TRUE(files.fileExists("w:\\data\\users.dat"));
  // The entry is there but is a directory, which does not count as a file.
  EXPECT_FALSE(files.fileExists("W:\\DATA"));
  EXPECT_TRUE(files.directoryExists("W:\\Data\\"));
  auto in = files.openRead("W:\\data\\Users.Dat");
  EXPECT_EQ(in->size(), 6u);
  std::uint8_t buf[4];
  // Four bytes are asked for at offset 4 of a file of six, so two are left: a short count marks
  // the end of the file and is no failure.
  EXPECT_EQ(in->readAt(4, buf), 2u);
  EXPECT_EQ(buf[0], 'e');
}

TEST_F(HostFileSystemTest, CreatingInAMissingDirectoryIsPathNotFound) {
  try {
    files.createReplacing("W:\\NOPE\\USERS.htm", LinkHandling::replaceLink);
    FAIL();
  } catch (const ProcessExit& e) {
    EXPECT_EQ(e.status(), 3);
    // The report repeats the DOS name as the caller wrote it and not the path in the scratch
    // directory.
    EXPECT_EQ(e.text(), "Runtime error 3 at create of W:\\NOPE\\USERS.htm (directory not found).");
  }
}

}  // namespace
}  // namespace webtally

namespace webtally {
namespace {

TEST_F(HostFileSystemTest, MakesADirectoryInsideAnExistingOne) {
  files.createDirectory("W:\\WWW\\TEMPLATES\\");
  EXPECT_TRUE(fs::is_directory(root / "Www" / "TEMPLATES"));
  EXPECT_TRUE(files.directoryExists("w:\\www\\templates"));

  struct Case {
    const char* name;
    int status;
  };
  // The first row fails because the directory was made above, so that call has to stay ahead of
  // this loop.
  const std::vector<Case> failures = {
      {"W:\\WWW\\TEMPLATES", dos_error::accessDenied},  // exists already
      {"W:\\NOPE\\TEMPLATES", dos_error::pathNotFound},
  };
  for (const Case& c : failures) {
    SCOPED_TRACE(c.name);
    try {
      files.createDirectory(c.name);
      // ADD_FAILURE lets the loop go on to the next row, where FAIL would leave the test.
      ADD_FAILURE() << "no failure";
    } catch (const ProcessExit& e) {
      EXPECT_EQ(e.status(), c.status);
      EXPECT_NE(e.text().find(std::string("mkdir of ") + c.name), std::string::npos) << e.text();
    }
  }
}

}  // namespace
}  // namespace webtally

namespace webtally {
namespace {

// The DOS number a failure report ends with, or 0 when `run` did not fail.
template <typename Run>
int failureOf(Run run, std::string* text = nullptr) {
  // Only ProcessExit is caught; any other exception passes through and fails the test. Without a
  // failure `text` keeps what it held, so a caller should hand in an empty string.
  try {
    run();
  } catch (const ProcessExit& e) {
    if (text != nullptr) *text = e.text();
    return e.status();
  }
  return 0;
}

TEST_F(HostFileSystemTest, ANameHoldingANulByteIsNeverFoundNorCreated) {
  // The system would read each name only up to the NUL, and so find or
  // replace USERS.DAT, or make the directory Www.
  { std::ofstream(root / "Www" / "USERS.DAT") << "users"; }
  // Endings such as ".hta" are added to this std::string later, which keeps the NUL in the middle
  // of the name.
  const std::string users = std::string("W:\\WWW\\USERS.DAT") + '\0';
  struct Case {
    const char* name;
    std::function<void()> run;
    int status;  // 0: must not fail, and must find nothing
  };
  // The createReplacing rows go on to commit(), so that a name wrongly accepted would do its
  // damage and show in the content and the listing checked after each row.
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
    // The expectations inside `run` report for themselves; this adds that the call threw the
    // expected number, or nothing at all for 0.
    EXPECT_EQ(failureOf(c.run), c.status);
    EXPECT_EQ(slurp(root / "Www" / "USERS.DAT"), "users");
    EXPECT_EQ(namesIn(root / "Www"), std::vector<std::string>{"USERS.DAT"});
  }
}

// Ends an open of the FIFO `fifo` that is still waiting after a while, by
// opening its other end: a test of a read that must not wait then fails
// instead of hanging.
class FifoRescue {
 public:
  explicit FifoRescue(fs::path fifo)
      : fifo_(std::move(fifo)), thread_([this] {
          // 300 steps of 10 ms make about three seconds, longer than the two the test allows, so
          // an open that had to be freed is still reported as too slow. The short steps let the
          // thread notice done_ soon.
          for (int i = 0; i < 300 && !done_; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
          if (done_) return;
          // Opening the write end frees a reader that is waiting in its own open. Without a reader
          // O_NONBLOCK makes this open fail at once, so the thread itself cannot get stuck.
          const int fd = ::open(fifo_.c_str(), O_WRONLY | O_NONBLOCK);
          if (fd >= 0) ::close(fd);
        }) {}
  ~FifoRescue() {
    // Must come before join(), or each case would wait until the thread's three seconds had run
    // out.
    done_ = true;
    thread_.join();
  }

 private:
  fs::path fifo_;
  std::atomic<bool> done_{false};
  // Declared last: members are made in this order, and the thread reads fifo_ and done_ as soon as
  // it starts.
  std::thread thread_;
};

TEST_F(HostFileSystemTest, OnlyRegularFilesAreInputs) {
  // A FIFO would hold the run until someone writes to it, /dev/zero would
  // fill the memory with one endless template line.
  { std::ofstream(root / "Www" / "plain") << "abc"; }
  ASSERT_EQ(::mkfifo((root / "Www" / "fifo").c_str(), 0644), 0);
  fs::create_directory(root / "Www" / "dir");
  fs::create_symlink(root / "Www" / "plain", root / "Www" / "to-plain");
  fs::create_symlink(root / "Www" / "fifo", root / "Www" / "to-fifo");
  fs::create_symlink("/dev/zero", root / "Www" / "to-zero");
  fs::create_symlink("/dev/null", root / "Www" / "to-null");

  struct Case {
    const char* entry;
    bool regular;
  };
  const std::vector<Case> cases = {
      {"plain", true}, {"to-plain", true}, {"fifo", false},    {"to-fifo", false},
      {"dir", false},  {"to-zero", false}, {"to-null", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    const std::string name = std::string("W:\\WWW\\") + c.entry;
    EXPECT_EQ(files.fileExists(name), c.regular);
    // Must be there before the open below. It helps the rows "fifo" and "to-fifo" alike, since
    // both lead to this one FIFO.
    const FifoRescue rescue(root / "Www" / "fifo");
    const auto started = std::chrono::steady_clock::now();
    std::string report;
    const int status = failureOf(
        [&] {
          auto in = files.openRead(name);
          std::uint8_t byte = 0;
          // Reading a byte shows that a regular file is usable once opened, and makes a FIFO or
          // device that was wrongly opened show itself within the time limit.
          in->readAt(0, std::span(&byte, 1));
        },
        &report);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2)) << "the open waited";
    if (c.regular) {
      EXPECT_EQ(status, 0) << report;
    } else {
      EXPECT_EQ(status, dos_error::accessDenied);
      // Links are judged by what they lead to, yet the report names the link as the caller wrote
      // it.
      EXPECT_EQ(report, "Runtime error 5 at open of " + name + " (not a regular file).");
    }
  }
}

// Makes files with the mode this process's umask gives them, whatever it
// was before, and gives the old umask back.
class UmaskFixed {
 public:
  // umask() sets the new mask and returns the old one in the same call. The mask belongs to the
  // whole process, so files made by other threads in the meantime get it too.
  explicit UmaskFixed(mode_t mask) : old_(::umask(mask)) {}
  ~UmaskFixed() { ::umask(old_); }

 private:
  mode_t old_;
};

// Looks at the entry itself by default, so a page that is still a link shows as a link and not
// with its target's mode. The type bits come along, so callers mask with 07777 to compare
// permissions. When the call fails, the test is marked as failed and the result is 0.
mode_t modeOf(const fs::path& path, bool followLinks = false) {
  struct stat st {};
  const int got = followLinks ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st);
  EXPECT_EQ(got, 0) << path;
  return st.st_mode;
}

TEST_F(HostFileSystemTest, AReplacedPageTakesOnlyThePermissionBitsOfARegularFile) {
  // With this mask a new file's 0666 becomes 0644, the mode expected wherever nothing is taken
  // over from an old page.
  const UmaskFixed umask(022);
  { std::ofstream(root / "setuid-program") << "program"; }
  // Set only after the content is written, because writing to a file can clear its set-user-ID
  // bit.
  ASSERT_EQ(::chmod((root / "setuid-program").c_str(), 04755), 0);
  { std::ofstream(root / "open-to-all") << "shared"; }
  ASSERT_EQ(::chmod((root / "open-to-all").c_str(), 0666), 0);

  struct Case {
    const char* name;
    std::function<void(const fs::path& page)> make;  // the old page
    mode_t mode;                                     // of the new one
  };
  const auto regular = [](mode_t mode) {
    // The mode is captured by value, as the outer lambda's parameter is gone by the time the page
    // is made.
    return [mode](const fs::path& page) {
      { std::ofstream(page) << "old"; }
      // chmod gives exactly these bits whatever the umask is. A failed ASSERT here leaves only
      // this lambda, and the test goes on.
      ASSERT_EQ(::chmod(page.c_str(), mode), 0);
    };
  };
  const auto linkTo = [](fs::path target) {
    return [target](const fs::path& page) { fs::create_symlink(target, page); };
  };
  // 04755 & 0777 is 0755 and 03775 & 0777 is 0775: the special bits go, the rest stays. Links and
  // the FIFO pass on nothing, so even the link to a 0666 file ends as 0644.
  const std::vector<Case> cases = {
      {"regular page", regular(0640), 0640},
      {"set-user-ID page", regular(04755), 0755},
      {"set-group-ID and sticky page", regular(03775), 0775},
      {"no page yet", [](const fs::path&) {}, 0644},
      {"link to a set-user-ID file", linkTo(root / "setuid-program"), 0644},
      {"link to a file anyone may write", linkTo(root / "open-to-all"), 0644},
      {"link to /dev/null", linkTo("/dev/null"), 0644},
      {"dangling link", linkTo(root / "nothing-here"), 0644},
      {"FIFO anyone may write",
       [](const fs::path& page) {
         ASSERT_EQ(::mkfifo(page.c_str(), 0600), 0);
         // mkfifo's mode is cut by the umask, so 0666 is set separately. A page that came out as
         // 0666 would then have taken its mode from the FIFO.
         ASSERT_EQ(::chmod(page.c_str(), 0666), 0);
       },
       0644},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    // A name of its own for each row keeps the rows apart and lets the count at the end be
    // compared with the number of rows.
    const std::string page = "PAGE" + std::to_string(i) + ".htm";
    c.make(root / "Www" / page);
    auto out = files.createReplacing("W:\\WWW\\" + page, LinkHandling::replaceLink);
    out->write("new");
    out->commit();
    const mode_t mode = modeOf(root / "Www" / page);
    EXPECT_TRUE(S_ISREG(mode)) << std::oct << mode;
    EXPECT_EQ(mode & 07777, c.mode) << std::oct << (mode & 07777);
    EXPECT_EQ(slurp(root / "Www" / page), "new");
  }
  // What the links led to is as it was.
  EXPECT_EQ(slurp(root / "setuid-program"), "program");
  EXPECT_EQ(modeOf(root / "setuid-program") & 07777, 04755u);
  EXPECT_EQ(slurp(root / "open-to-all"), "shared");
  EXPECT_EQ(modeOf(root / "open-to-all") & 07777, 0666u);
  // Run as root, a replacement that followed the link could have put a regular file where the
  // device was.
  EXPECT_TRUE(S_ISCHR(modeOf("/dev/null", true)));
  // Writing through the dangling link would have made this file.
  EXPECT_FALSE(fs::exists(root / "nothing-here"));
  EXPECT_EQ(namesIn(root / "Www").size(), cases.size());  // no temporary file
}

TEST_F(HostFileSystemTest, ASettingsFileThatIsALinkIsReplacedWhereTheLinkLeads) {
  const UmaskFixed umask(022);
  fs::create_directories(root / "Cfg");
  fs::create_directories(root / "store" / "deep");
  struct Case {
    const char* name;
    // In the order in which they are followed: the first is the name the settings file is asked
    // for by.
    std::vector<std::pair<std::string, std::string>> links;  // link (from the root) and its text
    std::string target;                                      // from the root
    bool targetExists;
    mode_t mode;  // of the target afterwards
  };
  // A relative text is read from the directory its link is in, so "../store/b.cfg" in Cfg means
  // store/b.cfg. The chain goes from Cfg to store by a relative link and on to store/deep by an
  // absolute one.
  const std::vector<Case> cases = {
      {"link beside its target", {{"Cfg/a.cfg", "real-a.cfg"}}, "Cfg/real-a.cfg", true, 0600},
      {"link into another directory", {{"Cfg/b.cfg", "../store/b.cfg"}}, "store/b.cfg", true, 0640},
      {"chain of links, the last absolute",
       {{"Cfg/c.cfg", "../store/c-link"}, {"store/c-link", (root / "store" / "deep" / "c.cfg").string()}},
       "store/deep/c.cfg",
       true,
       0600},
      {"dangling link", {{"Cfg/d.cfg", "../store/d.cfg"}}, "store/d.cfg", false, 0644},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.targetExists) {
      { std::ofstream(root / c.target) << "old settings"; }
      // 0600 and 0640 both differ from the 0644 a fresh file gets under this umask, so a mode that
      // was kept cannot be confused with a new one.
      ASSERT_EQ(::chmod((root / c.target).c_str(), c.mode), 0);
    }
    // A link may be made before its target exists, which the dangling row depends on.
    for (const auto& [link, text] : c.links) fs::create_symlink(text, root / link);
    const std::string name = "W:\\CFG\\" + fs::path(c.links.front().first).filename().string();

    auto out = files.createReplacing(name, LinkHandling::replaceTarget);
    out->write("new settings");
    out->commit();

    for (const auto& [link, text] : c.links) {
      EXPECT_TRUE(fs::is_symlink(root / link)) << link;
      // Comparing the text also catches a link that was made anew with another spelling of the
      // same target.
      EXPECT_EQ(fs::read_symlink(root / link).string(), text) << link;
    }
    EXPECT_EQ(slurp(root / c.target), "new settings");
    EXPECT_EQ(modeOf(root / c.target) & 07777, c.mode) << std::oct << (modeOf(root / c.target) & 07777);
  }
  // Nothing but the links and their targets: no temporary file anywhere.
  EXPECT_EQ(namesIn(root / "Cfg"), (std::vector<std::string>{"a.cfg", "b.cfg", "c.cfg", "d.cfg", "real-a.cfg"}));
  EXPECT_EQ(namesIn(root / "store"), (std::vector<std::string>{"b.cfg", "c-link", "d.cfg", "deep"}));
  EXPECT_EQ(namesIn(root / "store" / "deep"), std::vector<std::string>{"c.cfg"});

  // Links that go round in a circle lead nowhere.
  fs::create_symlink("loop-2", root / "Cfg" / "loop-1");
  fs::create_symlink("loop-1", root / "Cfg" / "loop-2");
  std::string report;
  // Nothing is written or committed here, so the failure has to come from createReplacing itself.
  EXPECT_EQ(failureOf([&] { files.createReplacing("W:\\CFG\\LOOP-1", LinkHandling::replaceTarget); }, &report),
            dos_error::pathNotFound);
  // The wording for ELOOP is taken from strerror because it differs between systems.
  EXPECT_EQ(report, "Runtime error 3 at create of W:\\CFG\\LOOP-1 (" + std::string(std::strerror(ELOOP)) + ").");
}

TEST_F(HostFileSystemTest, TemporaryNamesTakenInAdvanceDoNotStopAPage) {
  // Someone who may write in the output directory makes every name this
  // process could be expected to try, counting up from its process id, as
  // files, links to a file of theirs and directories.
  { std::ofstream(root / "theirs") << "theirs"; }
  const std::string pid = std::to_string(::getpid());
  std::vector<std::string> taken;
  for (int n = 1; n <= 300; ++n) {
    const std::string entry = ".USERS.htm." + pid + "." + std::to_string(n) + ".tmp";
    const fs::path path = root / "Www" / entry;
    // The kinds take turns, 1 a link, 2 a directory, 3 a file, which makes a hundred of each.
    if (n % 3 == 0) {
      { std::ofstream(path) << "taken"; }
    } else if (n % 3 == 1) {
      fs::create_symlink(root / "theirs", path);
    } else {
      fs::create_directory(path);
    }
    taken.push_back(entry);
  }

  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE("run " + std::to_string(run + 1));
    // A new object for each run starts without anything the last one may have counted or kept. The
    // second run also finds the page of the first in place and replaces nothing else.
    HostFileSystem fresh(env);
    auto out = fresh.createReplacing("W:\\WWW\\USERS.htm", LinkHandling::replaceLink);
    out->write("page");
    out->commit();
    EXPECT_EQ(slurp(root / "Www" / "USERS.htm"), "page");
  }
  // An open that followed one of the planted links would have changed this file.
  EXPECT_EQ(slurp(root / "theirs"), "theirs");
  std::vector<std::string> expected = taken;
  expected.push_back("USERS.htm");
  std::sort(expected.begin(), expected.end());
  // Equal lists mean that all planted entries are still there and that neither run left a
  // temporary file.
  EXPECT_EQ(namesIn(root / "Www"), expected);
}

TEST_F(HostFileSystemTest, APageWhosePathComesCloseToTheLimitIsWritten) {
  // A directory whose path leaves room for the page's name but not for a
  // temporary name longer than it: only the page's own name counts.
  const std::size_t pathMax = static_cast<std::size_t>(::pathconf("/", _PC_PATH_MAX));
  // Where there is no limit pathconf gives -1, which turns into a huge number as a size_t and is
  // caught by the upper bound.
  if (pathMax < 1024 || pathMax > 65536) GTEST_SKIP() << "no usable path length limit";
  fs::path deep = root;
  // The tree is made step by step from an open directory, so each call passes one component and
  // not the long path.
  int dirFd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(dirFd, 0);
  const std::string page = "USERS.htm";
  // With a limit of 4096 this is 4083. "/USERS.htm" brings it to 4093, which fits with its NUL,
  // while a slash and a temporary name of 25 letters would come to 4109.
  const std::size_t wanted = pathMax - 2 - page.size() - 2;  // room for "/USERS.htm", a NUL and a little more
  while (deep.string().size() < wanted) {
    // One character is set aside for the slash: with 150 still wanted, the component gets 149. The
    // cap of 200 below stays under the usual limit of 255 bytes for one name.
    const std::size_t room = wanted - deep.string().size() - 1;
    const std::string component(std::min<std::size_t>(room, 200), 'd');
    ASSERT_EQ(::mkdirat(dirFd, component.c_str(), 0755), 0) << std::strerror(errno);
    // Opened relative to the parent, which can therefore be closed only after this call.
    const int next = ::openat(dirFd, component.c_str(), O_RDONLY | O_DIRECTORY);
    ::close(dirFd);
    ASSERT_GE(next, 0);
    dirFd = next;
    deep /= component;
  }
  ::close(dirFd);
  // Strictly less, because the limit counts the NUL at the end as well.
  ASSERT_LT(deep.string().size() + 1 + page.size(), pathMax);
  env.set("WEBTALLY_DRIVE_D", deep.string());

  auto out = files.createReplacing("D:\\" + page, LinkHandling::replaceLink);
  out->write("page");
  out->commit();
  EXPECT_EQ(slurp(deep / page), "page");
  EXPECT_EQ(namesIn(deep), std::vector<std::string>{page});
}

TEST_F(HostFileSystemTest, IdentityTellsWhichNamesLeadToOneFile) {
  fs::create_directories(root / "DATA");
  { std::ofstream(root / "DATA" / "USERS.DAT") << "users"; }
  { std::ofstream(root / "DATA" / "OTHER.DAT") << "users"; }
  fs::create_hard_link(root / "DATA" / "USERS.DAT", root / "Www" / "hard.htm");
  fs::create_symlink(root / "DATA" / "USERS.DAT", root / "Www" / "soft.htm");
  // OTHER.DAT holds the same bytes as USERS.DAT but is a file of its own, so identity must go by
  // device and inode and not by content.
  const auto users = files.identity("W:\\DATA\\USERS.DAT");
  ASSERT_TRUE(users);
  struct Case {
    const char* name;
    bool same;
  };
  const std::vector<Case> cases = {
      {"w:\\data\\users.dat", true},  {"W:\\WWW\\HARD.HTM", true},     {"W:\\WWW\\soft.htm", true},
      {"W:\\DATA\\OTHER.DAT", false}, {"W:\\WWW\\missing.htm", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // For the missing name identity() is empty, and an empty optional differs from `users`, which
    // was checked above to hold a value.
    EXPECT_EQ(files.identity(c.name) == users, c.same);
  }
}

}  // namespace
}  // namespace webtally
