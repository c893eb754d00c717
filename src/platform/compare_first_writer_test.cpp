#include "platform/compare_first_writer.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/process_exit.h"

namespace webtally {
namespace {

// The old file and the temporary file in memory, with a kernel copy that
// copies, refuses or copies short, a disk that can run out of room, and
// reads of the old file that can start failing.
class FakeFiles : public ReplacementFiles {
 public:
  enum class Kernel { copies, refuses, copiesShort };

  std::string old;
  // Set when the old file is written in place.
  bool changed = false;
  Kernel kernel = Kernel::copies;
  // The most bytes the temporary file can hold.
  std::size_t room = SIZE_MAX;
  bool readsFail = false;
  // Set once the writer lets the old file go: it is read no more.
  bool released = false;

  std::string temp;
  // The bytes that came through the program, and through the kernel.
  std::uint64_t writtenBytes = 0;
  std::uint64_t copiedBytes = 0;

  bool readOld(std::span<char> into, std::uint64_t at) override {
    EXPECT_FALSE(released) << "read once let go";
    if (readsFail) throw ioFailure(dos_error::readError, "read of PAGE (Input/output error)");
    if (at + into.size() > old.size()) return false;
    std::copy_n(old.data() + at, into.size(), into.data());
    return true;
  }

  bool oldAsOpened() override { return !changed; }

  void writeNew(std::string_view bytes) override {
    if (temp.size() + bytes.size() > room) throw ioFailure(dos_error::writeError, "write of PAGE (disk full)");
    temp += bytes;
    writtenBytes += bytes.size();
  }

  std::uint64_t copyOldInKernel(std::uint64_t at, std::uint64_t length) override {
    EXPECT_FALSE(released) << "copied once let go";
    if (kernel == Kernel::refuses) return 0;
    if (kernel == Kernel::copiesShort) length = std::min<std::uint64_t>(length, 1000);
    // What is there, as far as there is room.
    std::uint64_t n = std::min<std::uint64_t>(length, at < old.size() ? old.size() - at : 0);
    n = std::min<std::uint64_t>(n, room - temp.size());
    temp.append(old, at, n);
    copiedBytes += n;
    return n;
  }

  void releaseOld() override { released = true; }
};

// 300,000 bytes that differ from place to place: several blocks of the
// comparison, none like another.
std::string pageBytes() {
  std::string bytes(300000, '\0');
  std::uint32_t x = 12345;
  for (char& c : bytes) {
    x = x * 1103515245u + 12345u;
    c = static_cast<char>(x >> 24);
  }
  return bytes;
}

std::string withByteChanged(std::string bytes, std::size_t at) {
  bytes[at] = static_cast<char>(bytes[at] ^ 0x5a);
  return bytes;
}

// `bytes` in writes of 100,000 bytes (the last shorter).
std::vector<std::string> inWrites(const std::string& bytes) {
  std::vector<std::string> writes;
  for (std::size_t at = 0; at < bytes.size(); at += 100000) writes.push_back(bytes.substr(at, 100000));
  return writes;
}

std::string joined(const std::vector<std::string>& writes, std::size_t count) {
  std::string all;
  for (std::size_t i = 0; i < count; ++i) all += writes[i];
  return all;
}

TEST(CompareFirstWriter, WritesNothingUntilTheFirstDifferenceAndThenTheWholeFile) {
  const std::string page = pageBytes();
  constexpr std::size_t kNone = SIZE_MAX;
  struct Case {
    const char* name;
    std::optional<std::string> old;
    std::string written;
    FakeFiles::Kernel kernel;
    // The write in which the new file first differs; kNone where none
    // does before the end.
    std::size_t firstDifferent;
    // Whether the old file stays as it is.
    bool kept;
  };
  const Case cases[] = {
      {"the same bytes", page, page, FakeFiles::Kernel::copies, kNone, true},
      {"both empty", "", "", FakeFiles::Kernel::copies, kNone, true},
      {"no old file", std::nullopt, page, FakeFiles::Kernel::copies, 0, false},
      {"a difference in the first block", page, withByteChanged(page, 10), FakeFiles::Kernel::copies, 0, false},
      {"a difference in the last block", page, withByteChanged(page, 299990), FakeFiles::Kernel::copies, 2, false},
      {"the new file a prefix of the old", page, page.substr(0, 200000), FakeFiles::Kernel::copies, kNone, false},
      {"the new file a prefix of the old, in no whole block", page, page.substr(0, 150001), FakeFiles::Kernel::copies,
       kNone, false},
      {"the old file a prefix of the new", page.substr(0, 150000), page, FakeFiles::Kernel::copies, 1, false},
      {"an empty new file", page, "", FakeFiles::Kernel::copies, kNone, false},
      {"the kernel refuses the copy", page, withByteChanged(page, 299990), FakeFiles::Kernel::refuses, 2, false},
      {"the kernel copies short", page, withByteChanged(page, 299990), FakeFiles::Kernel::copiesShort, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeFiles files;
    files.old = c.old.value_or("");
    files.kernel = c.kernel;
    CompareFirstWriter writer(files, c.old ? std::optional<std::uint64_t>(c.old->size()) : std::nullopt, "PAGE");
    const std::vector<std::string> writes = inWrites(c.written);
    for (std::size_t i = 0; i < writes.size(); ++i) {
      SCOPED_TRACE("write " + std::to_string(i));
      writer.write(writes[i]);
      const bool differs = c.firstDifferent != kNone && i >= c.firstDifferent;
      EXPECT_EQ(writer.comparing(), !differs);
      // Nothing is written while the bytes may yet be the old file's; from
      // the difference on the temporary file holds all given so far.
      EXPECT_EQ(files.temp, differs ? joined(writes, i + 1) : "");
    }
    EXPECT_EQ(writer.finish(), c.kept);
    EXPECT_EQ(files.temp, c.kept ? "" : c.written);
    if (c.kept) {
      EXPECT_EQ(files.writtenBytes + files.copiedBytes, 0u);
    }
  }
}

// A file that came out the same but must be written anyway (its name now
// leads to another file) is copied whole.
TEST(CompareFirstWriter, ASameFileIsWrittenOutWholeWhenAsked) {
  const std::string page = pageBytes();
  FakeFiles files;
  files.old = page;
  CompareFirstWriter writer(files, page.size(), "PAGE");
  for (const std::string& write : inWrites(page)) writer.write(write);
  ASSERT_TRUE(writer.finish());
  writer.writeOut();
  EXPECT_EQ(files.temp, page);
}

// The copy of the prefix fails as a write does, and a file written in place
// while it was compared is never published as a mix of its bytes and the
// new ones.
TEST(CompareFirstWriter, FailuresOfTheCopyAndAnOldFileWrittenInPlaceAreReported) {
  const std::string page = pageBytes();
  const std::string changedReport =
      "Runtime error 101 at write of PAGE (the file there was changed while the new one was compared with it).";
  struct Case {
    const char* name;
    std::string written;
    FakeFiles::Kernel kernel;
    // Done to the files after the first write.
    void (*meanwhile)(FakeFiles&);
    int status;
    std::string report;
  };
  const Case cases[] = {
      {"the disk fills during the kernel's copy", withByteChanged(page, 299990), FakeFiles::Kernel::copies,
       [](FakeFiles& f) { f.room = 150000; }, dos_error::writeError, "Runtime error 101 at write of PAGE (disk full)."},
      {"the disk fills during the plain copy", withByteChanged(page, 299990), FakeFiles::Kernel::refuses,
       [](FakeFiles& f) { f.room = 150000; }, dos_error::writeError, "Runtime error 101 at write of PAGE (disk full)."},
      {"the old file can no longer be read", withByteChanged(page, 299990), FakeFiles::Kernel::refuses,
       [](FakeFiles& f) { f.readsFail = true; }, dos_error::readError,
       "Runtime error 100 at read of PAGE (Input/output error)."},
      {"the old file written in place before the difference", withByteChanged(page, 299990), FakeFiles::Kernel::copies,
       [](FakeFiles& f) {
         f.old[5] = 'x';
         f.changed = true;
       },
       dos_error::writeError, changedReport},
      {"the old file cut short before the difference", withByteChanged(page, 299990), FakeFiles::Kernel::refuses,
       [](FakeFiles& f) {
         f.old.resize(50000);
         f.changed = true;
       },
       dos_error::writeError, changedReport},
      {"the old file written in place, the new one the same", page, FakeFiles::Kernel::copies,
       [](FakeFiles& f) { f.changed = true; }, dos_error::writeError, changedReport},
      {"the old file written in place, the new one a prefix", page.substr(0, 250000), FakeFiles::Kernel::copies,
       [](FakeFiles& f) { f.changed = true; }, dos_error::writeError, changedReport},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeFiles files;
    files.old = page;
    files.kernel = c.kernel;
    CompareFirstWriter writer(files, page.size(), "PAGE");
    const std::vector<std::string> writes = inWrites(c.written);
    try {
      writer.write(writes[0]);
      c.meanwhile(files);
      for (std::size_t i = 1; i < writes.size(); ++i) writer.write(writes[i]);
      writer.finish();
      ADD_FAILURE() << "no failure";
    } catch (const ProcessExit& e) {
      EXPECT_EQ(e.status(), c.status);
      EXPECT_EQ(e.text(), c.report);
    }
  }
}

}  // namespace
}  // namespace webtally
