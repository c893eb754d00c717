/*
 * Puts into words for the log how a watcher learns of changes, and finds a name in a list by its
 * spelling; no state is kept between calls.
 */
#include "platform/file_watcher.h"

#include "base/dos_path.h"

namespace webtally {

WatchMethod noticeMethod(std::string_view mechanism) {
  return WatchMethod{.pollSeconds = std::nullopt, .reason = "watching with " + std::string(mechanism)};
}

WatchMethod pollingMethod(int seconds, PollCause cause, std::string_view where, std::string_view what) {
  std::string reason = "polling every " + std::to_string(seconds) + " s";
  // Each cause adds its own ending to the shared opening, so 5 with `noNotices` and "X" gives
  // "polling every 5 s: X sends no change notices". `where` is read for `networkFileSystem` alone.
  switch (cause) {
    case PollCause::asked:
      reason += ", as asked";
      break;
    case PollCause::networkFileSystem:
      // The reason that matters to the sysop: a notice comes only for what
      // this machine writes, and the BBS may well run on another.
      reason += ": " + std::string(where) + " is on " + std::string(what) +
                ", whose changes made on other machines send no notice";
      break;
    case PollCause::watchLimit:
      reason += ": " + std::string(what) + " is reached";
      break;
    case PollCause::noNotices:
      reason += ": " + std::string(what) + " sends no change notices";
      break;
  }
  return WatchMethod{.pollSeconds = seconds, .reason = std::move(reason)};
}

std::optional<std::size_t> matchingName(const std::vector<std::string>& names, std::string_view name) {
  const std::string wanted(name);
  std::optional<std::size_t> folded;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i] == wanted) return i;
    // Only remembered, since an exact match may still follow: for "A.DAT" in {"a.dat", "A.DAT"},
    // index 0 is kept here but 1 is returned. Testing `folded` first keeps the earliest.
    if (!folded && equalIgnoringAsciiCase(names[i], wanted)) folded = i;
  }
  return folded;
}

}  // namespace webtally
