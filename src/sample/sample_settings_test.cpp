/*
 * Compares whole settings records byte by byte with files put together by hand, so a stray byte
 * between the fields fails as well as a wrong value.
 */
#include "sample/sample_settings.h"

#include <string>

#include <gtest/gtest.h>

namespace webtally {
namespace {

// webtally.cfg with a counted text at `offset`, zero elsewhere.
void putText(std::string& file, std::size_t offset, const std::string& text) {
  // The length goes into one byte. The replacement is as long as what it replaces, so the file
  // keeps its 522 bytes.
  file[offset] = static_cast<char>(text.size());
  file.replace(offset + 1, text.size(), text);
}

std::string bytesOf(const SettingsRecord& s) { return std::string(s.bytes().begin(), s.bytes().end()); }

TEST(SampleSettingsTest, FilesAreExactlyTheirValuesAndZeros) {
  std::string starting(522, '\0');
  // Only the low byte is set; the byte after it stays zero.
  starting[363] = 10;
  starting[365] = 30;
  putText(starting, 367, "USERS");
  putText(starting, 398, "BBSLIST");
  putText(starting, 429, "LASTCALL");
  putText(starting, 460, "NODELIST");
  putText(starting, 491, "HISTORY");
  // Copied once `starting` is complete, so the sample may differ in its three directories only.
  std::string sample = starting;
  putText(sample, 0, "BBS\\");
  putText(sample, 121, "WWW\\");
  putText(sample, 242, "TEMPLATES\\");

  struct Case {
    const char* name;
    SettingsRecord settings;
    const std::string& bytes;
  };
  const Case cases[] = {
      {"starting", startingSettings(), starting},
      {"sample", sampleSettings(), sample},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(bytesOf(c.settings), c.bytes);
  }
}

}  // namespace
}  // namespace webtally
