// The end-to-end tests that need what only POSIX systems have are left out
// of the Windows build; these stand in for them in the test list, skipped,
// so a run on Windows says what it did not check and why.

#include <gtest/gtest.h>

namespace {

TEST(PosixOnlyBinaryTest, SignalsDuringAWrite) {
  GTEST_SKIP() << "sends POSIX signals and preloads a shared library into the program; Windows has neither (a "
                  "console Ctrl-C is covered by the unit tests of the console handler)";
}

TEST(PosixOnlyBinaryTest, FileSizeLimitAndUnprivilegedUser) {
  GTEST_SKIP() << "needs ulimit -f and setpriv, which Windows lacks";
}

TEST(PosixOnlyBinaryTest, SettingsEditorInATerminal) {
  GTEST_SKIP() << "drives the settings editor through tmux, which runs on POSIX terminals only";
}

TEST(PosixOnlyBinaryTest, FeedMomentsInTheZoneOfTz) {
  GTEST_SKIP() << "sets the machine's zone through TZ, which the C library of POSIX systems reads; Windows keeps "
                  "its zone in its own settings";
}

}  // namespace
