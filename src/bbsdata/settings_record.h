#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "bbsdata/record_layout.h"

namespace webtally {

// The fields of the settings file "webtally.cfg".
enum class SettingsField {
  renegadePath,  // directory of RENEGADE.DAT
  outputPath,    // where the pages are written
  templatePath,  // where the templates are read
  lastCallersLength,
  historyDays,
  userPrefix,
  bbsListPrefix,
  lastCallersPrefix,
  nodeListPrefix,
  historyPrefix,
  count
};

using SettingsLayout = RecordLayout<SettingsField>;

// The one layout of webtally.cfg: 522 bytes, three directories of up to 120
// characters, two 16-bit numbers and five prefixes of up to 30.
const SettingsLayout& settingsLayout();

// The settings file: one record. All bytes are kept as read, so a load
// followed by a save changes nothing but edited fields.
class SettingsRecord {
 public:
  static constexpr std::size_t kSize = 522;

  SettingsRecord() { bytes_.fill(0); }
  std::array<std::uint8_t, kSize>& bytes() { return bytes_; }
  const std::array<std::uint8_t, kSize>& bytes() const { return bytes_; }

  std::string text(SettingsField field) const;
  // Stores a text field, cut to the field's capacity. The bytes after the
  // text keep what they held, as an edit in place leaves them.
  void setText(SettingsField field, std::string_view value);
  // Zeroes a field's bytes, a text's unused room included, as in a new file.
  void clear(SettingsField field);
  std::int16_t number(SettingsField field) const;
  void setNumber(SettingsField field, std::int16_t value);

  std::string renegadePath() const { return text(SettingsField::renegadePath); }
  std::string outputPath() const { return text(SettingsField::outputPath); }
  std::string templatePath() const { return text(SettingsField::templatePath); }
  // The name RENEGADE.DAT is read under (see systemFileIn).
  std::string systemFileName() const;
  std::int16_t lastCallersLength() const { return number(SettingsField::lastCallersLength); }
  std::int16_t historyDays() const { return number(SettingsField::historyDays); }

 private:
  std::array<std::uint8_t, kSize> bytes_;
};

// A directory as webtally.cfg keeps it, ready for a file name to follow:
// an empty text as it is (it means the current directory, and a separator
// would make it the root); one that ends in "/" or "\\" as it is; else
// with "/" added when it holds a "/" and no "\\" (a path of this machine),
// with "\\" when it holds a "\\" (a DOS path), and with `ownSeparator`,
// the system's own, when it holds no separator at all. Letter case is
// kept: the pages' directory may be served by a web server, whose
// addresses tell cases apart.
std::string withDirectoryEnd(std::string_view dir, char ownSeparator);

inline constexpr const char* kSettingsFileName = "webtally.cfg";

}  // namespace webtally
