/*
 * Compares both settings records with files put together by hand, byte for byte. Each expected
 * file starts as zeros and gets counted texts and two one-byte numbers, so a stray byte in a
 * setting that should be unset fails as surely as a wrong value.
 */
#include "sample/sample_settings.h"

#include <string>

#include <gtest/gtest.h>

#include "support/renegade_files.h"

namespace webtally {
namespace {

namespace cfg = renegade_files::cfg;

// webtally.cfg with a counted text at `offset`, zero elsewhere.
void putText(std::string& file, std::size_t offset, const std::string& text) {
  file[offset] = static_cast<char>(text.size());
  // Overwrites as many characters as it puts in, so the file keeps its size.
  file.replace(offset + 1, text.size(), text);
}

std::string bytesOf(const SettingsRecord& s) { return std::string(s.bytes().begin(), s.bytes().end()); }

TEST(SampleSettingsTest, FilesAreExactlyTheirValuesAndZeros) {
  std::string starting(cfg::size, '\0');
  starting[cfg::lastCallersLength] = 10;
  starting[cfg::historyDays] = 30;
  putText(starting, cfg::userPrefix, "USERS");
  putText(starting, cfg::bbsListPrefix, "BBSLIST");
  putText(starting, cfg::lastCallersPrefix, "LASTCALL");
  putText(starting, cfg::nodeListPrefix, "NODELIST");
  putText(starting, cfg::historyPrefix, "HISTORY");
  // Copied once the starting file is complete: the sample may differ from it in its three
  // directories only.
  std::string sample = starting;
  putText(sample, cfg::renegadePath, "BBS\\");
  putText(sample, cfg::outputPath, "WWW\\");
  putText(sample, cfg::templatePath, "TEMPLATES\\");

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
