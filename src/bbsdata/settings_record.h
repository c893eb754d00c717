#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "bbsdata/byte_fields.h"
#include "platform/file_system.h"

namespace webtally {

// The settings file "webtally.cfg": one 522-byte record. All bytes are kept
// as read, so a load followed by a save changes nothing but edited fields.
class SettingsRecord {
 public:
  static constexpr std::size_t kSize = 522;
  static constexpr std::size_t kPathCapacity = 120;
  static constexpr std::size_t kPrefixCapacity = 30;

  // The byte offsets of the fields.
  enum Offset : std::size_t {
    renegadePathAt = 0,
    outputPathAt = 121,
    templatePathAt = 242,
    lastCallersLengthAt = 363,
    dailyStatsLengthAt = 365,
    userPrefixAt = 367,
    bbsListPrefixAt = 398,
    lastCallersPrefixAt = 429,
    nodeListPrefixAt = 460,
    historyPrefixAt = 491,
  };

  SettingsRecord() { bytes_.fill(0); }
  std::array<std::uint8_t, kSize>& bytes() { return bytes_; }
  const std::array<std::uint8_t, kSize>& bytes() const { return bytes_; }

  std::string text(Offset at) const { return readCountedString(bytes_, at); }
  // Stores a text field, cut to the field's capacity.
  void setText(Offset at, const std::string& value);
  std::int16_t number(Offset at) const { return readS16(bytes_, at); }
  void setNumber(Offset at, std::int16_t value) { writeS16(bytes_, at, value); }

  std::string renegadePath() const { return text(renegadePathAt); }
  std::string outputPath() const { return text(outputPathAt); }
  std::string templatePath() const { return text(templatePathAt); }
  std::int16_t lastCallersLength() const { return number(lastCallersLengthAt); }
  std::int16_t dailyStatsLength() const { return number(dailyStatsLengthAt); }
  std::string userPrefix() const { return text(userPrefixAt); }
  std::string bbsListPrefix() const { return text(bbsListPrefixAt); }
  std::string lastCallersPrefix() const { return text(lastCallersPrefixAt); }
  std::string nodeListPrefix() const { return text(nodeListPrefixAt); }
  std::string historyPrefix() const { return text(historyPrefixAt); }

 private:
  std::array<std::uint8_t, kSize> bytes_;
};

inline constexpr const char* kSettingsFileName = "webtally.cfg";

// Reads "webtally.cfg" from the current directory; a missing file is fatal,
// a short one an I/O failure.
SettingsRecord loadSettings(FileSystem& fs);

// Writes `settings` as "webtally.cfg" in the current directory, as a whole:
// the old file keeps its bytes until the new ones are complete on disk. A
// failure throws the I/O failure report.
void saveSettings(FileSystem& fs, const SettingsRecord& settings);

}  // namespace webtally
