/*
 * Runs whole files through readAll and compares the resulting lines. A table covers the rules for
 * line ends and Ctrl-Z on small inputs. The other two tests use inputs larger than the reader's 64
 * KiB buffer, so that a line or a line end crosses a refill.
 */
#include "base/dos_line_reader.h"

#include <gtest/gtest.h>

#include "support/fake_environment.h"
#include "support/memory_file_system.h"

namespace webtally {
namespace {

std::vector<std::string> linesOf(const std::string& bytes) {
  FakeEnvironment env;
  MemoryFileSystem fs(env);
  fs.addFile("/t.hta", bytes);
  auto file = fs.openRead("/t.hta");
  return DosLineReader::readAll(*file);
}

TEST(DosLineReaderTest, SplitsDosLines) {
  using Lines = std::vector<std::string>;
  struct Case {
    const char* name;
    std::string bytes;
    Lines lines;
  };
  // A final line end adds no empty line: "a\r\nb\r\n" gives two lines, because atEnd is already
  // true after b. The text after \x1a is a separate literal because c is a hex digit and would
  // join the escape.
  const std::vector<Case> cases = {
      {"empty file is one empty line", "", {""}},
      {"CR LF line ends", "a\r\nb\r\n", {"a", "b"}},
      {"lone CR ends a line", "a\rb", {"a", "b"}},
      {"lone LF is an ordinary character", "a\nb\n", {"a\nb\n"}},
      {"LF before CR belongs to the line", "a\n\r\nb", {"a\n", "b"}},
      {"blank line kept", "a\r\n\r\nb", {"a", "", "b"}},
      {"last line without line end", "a\r\nb", {"a", "b"}},
      {"Ctrl-Z ends the file",
       "a\r\nb\x1a"
       "c\r\nd",
       {"a", "b"}},
      {"Ctrl-Z right after a line end", "a\r\n\x1a", {"a"}},
      {"Ctrl-Z only", "\x1a", {""}},
      {"CR CR is an empty line between", "a\r\rb", {"a", "", "b"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(linesOf(c.bytes), c.lines);
  }
}

TEST(DosLineReaderTest, ReadsLinesLongerThanItsBuffer) {
  // 200000 bytes span four blocks of 65536, so the first line is pieced together over several
  // refills.
  const std::string longLine(200000, 'x');
  const auto lines = linesOf(longLine + "\r\n" + longLine + "y");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], longLine);
  EXPECT_EQ(lines[1], longLine + "y");
}

TEST(DosLineReaderTest, LineEndSplitAcrossBufferRefills) {
  // The CR is the last byte of the first 64 KiB block and its LF the first
  // of the next: the LF must still count as part of the line end.
  const std::string first((1 << 16) - 1, 'a');
  // Were the line feed missed, the second line would read "\nb".
  const auto lines = linesOf(first + "\r\nb");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], first);
  EXPECT_EQ(lines[1], "b");
}

}  // namespace
}  // namespace webtally
