#include "platform/posix/file_watcher_posix.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>

#include <gtest/gtest.h>

#include "platform/file_watcher.h"

namespace webtally {
namespace {

// File systems whose changes made on other machines send no notice are
// polled; local ones, FUSE among them, use notices.
TEST(NetworkFileSystemTest, TellsNetworkFileSystemsByTheirMagicNumber) {
  struct Case {
    std::uint32_t magic;
    std::optional<std::string_view> name;
  };
  const Case cases[] = {
      {0x6969, "NFS"},
      {0xFF534D42, "SMB"},
      {0xFE534D42, "SMB"},
      {0x517B, "SMB"},
      {0x01021997, "a 9P share"},
      {0x786F4256, "a VirtualBox shared folder"},
      {0x00C36400, "Ceph"},
      {0xEF53, std::nullopt},      // ext2/3/4
      {0x01021994, std::nullopt},  // tmpfs, a number away from 9P
      {0x58465342, std::nullopt},  // XFS
      {0x9123683E, std::nullopt},  // Btrfs
      {0x65735546, std::nullopt},  // FUSE
      {0x794C7630, std::nullopt},  // overlayfs, as in containers
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.magic);
    EXPECT_EQ(networkFileSystemName(c.magic), c.name);
  }
}

// A settings file kept elsewhere and linked to is written where it is:
// that is a change of the name watched.
TEST(LinkedFileWatchTest, AChangeWhereALinkLeadsIsAChangeOfTheLink) {
  namespace fs = std::filesystem;
  const fs::path root = fs::temp_directory_path() / ("webtally_watch_link_" + std::to_string(std::random_device{}()));
  fs::create_directories(root / "bbs");
  fs::create_directories(root / "etc");
  std::ofstream(root / "etc" / "webtally.cfg") << "settings";
  fs::create_symlink(root / "etc" / "webtally.cfg", root / "bbs" / "webtally.cfg");
  const std::string watched = (root / "bbs" / "webtally.cfg").string();
  for (const std::optional<int> poll : {std::optional<int>(), std::optional<int>(1)}) {
    SCOPED_TRACE(poll ? "polling" : "with notices");
    const auto watcher = openFileWatcher(WatchRequest{.paths = {watched}, .pollSeconds = poll});
    std::ofstream(root / "etc" / "webtally.cfg", std::ios::app) << " changed";
    EXPECT_EQ(watcher->waitForChanges(std::chrono::seconds(5)).changed, std::vector<std::string>{watched});
  }
  fs::remove_all(root);
}

}  // namespace
}  // namespace webtally
