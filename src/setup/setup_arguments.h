#pragma once

// The command line of webtally-setup: "sample DIR" writes a sample BBS to
// try webtally on, "settings ..." writes a webtally.cfg for a real BBS.

#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "bbsdata/settings_fields.h"
#include "bbsdata/settings_record.h"
#include "sample/sample_layout.h"
#include "sample/sample_plan.h"

namespace webtally {

// Show a usage text: the tool's own, or that of one use.
struct HelpRequest {
  enum class Topic { tool, sample, settings };
  Topic topic;
};

struct SampleRequest {
  std::optional<std::chrono::sys_days> today;  // nothing: the local date
  SampleSizes sizes;
  SettingsRecord settings;  // the sample's webtally.cfg
  std::string dir;
  const SampleLayout* layout;  // whose files the sample has
  bool force = false;          // replace an existing webtally.cfg and templates
};

// A new webtally.cfg; its directories already end in a backslash, and
// every byte its fields leave is zero.
struct SettingsRequest {
  SettingsRecord settings;
  bool copyTemplates = false;
  bool force = false;  // replace an existing webtally.cfg and templates
};

using SetupRequest = std::variant<HelpRequest, SampleRequest, SettingsRequest>;

// A command line that cannot be carried out; the message says why and is
// ready to be shown after "webtally-setup: ".
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The longest directory webtally.cfg holds, its closing "/" or "\\"
// included; the settings editor shows the first kEditorDirectoryWidth
// characters of one. A prefix is at most what the editor lets a sysop type.
inline constexpr std::size_t kMaxDirectoryLength = settingDescription(SettingsField::renegadePath).layout.capacity;
inline constexpr std::size_t kEditorDirectoryWidth = settingDescription(SettingsField::renegadePath).editorWidth;
inline constexpr std::size_t kMaxPrefixLength = settingDescription(SettingsField::userPrefix).editorWidth;

// Reads the arguments (without the program name). Throws UsageError.
SetupRequest parseSetupArguments(const std::vector<std::string>& args);

// The usage text of a topic, ending in a line end.
std::string setupUsage(HelpRequest::Topic topic);

}  // namespace webtally
