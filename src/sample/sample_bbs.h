#pragma once

// Builds a complete sample Renegade BBS: the settings file, the system
// record, the five data files and the templates, laid out so that
// "webtally all" can be run straight from the sample's directory.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace webtally {

// Record sizes of the files the sample writes.
inline constexpr std::size_t kSettingsSize = 522;
inline constexpr std::size_t kSystemSize = 9473;
inline constexpr std::size_t kUserSize = 512;
inline constexpr std::size_t kBbsSize = 603;
inline constexpr std::size_t kCallSize = 128;
inline constexpr std::size_t kNodeSize = 198;
inline constexpr std::size_t kDaySize = 65;

using BuiltRecord = std::vector<std::uint8_t>;

// A zero-filled record of fixed size into which values are put at byte
// offsets, little-endian. Every put is bounds-checked: a field that would
// reach past the record, or a text longer than its field's capacity, throws
// std::logic_error (a mistake in the caller, never in the data).
class RecordBuilder {
 public:
  explicit RecordBuilder(std::size_t size) : bytes_(size, 0) {}

  RecordBuilder& putU8(std::size_t offset, std::uint8_t value);
  RecordBuilder& putU16(std::size_t offset, std::uint16_t value);
  RecordBuilder& putI16(std::size_t offset, std::int16_t value);
  RecordBuilder& putI32(std::size_t offset, std::int32_t value);
  // A counted string: length byte at offset, then capacity bytes of which
  // the unused tail stays zero.
  RecordBuilder& putText(std::size_t offset, std::size_t capacity,
                         std::string_view text);

  const BuiltRecord& bytes() const { return bytes_; }

 private:
  void need(std::size_t offset, std::size_t width) const;

  BuiltRecord bytes_;
};

// Values of webtally.cfg.
struct SettingsValues {
  std::string renegadePath;
  std::string outputPath;
  std::string templatePath;
  std::int16_t lastCallersLength = 10;
  std::int16_t dailyStatsLength = 30;
  std::string userPrefix;
  std::string bbsListPrefix;
  std::string lastCallersPrefix;
  std::string nodeListPrefix;
  std::string historyPrefix;
};

// The fields of RENEGADE.DAT that webtally reads; the rest stays zero.
struct SystemValues {
  std::string dataPath;
  std::string bbsName;
  std::string bbsPhone;
  std::string sysopName;
  std::int32_t totalCalls = 0;
  std::int16_t totalUsers = 0;
  std::string nodeDataPath;
  std::uint16_t daysOnline = 0;
  std::int32_t totalTime = 0;
  std::int32_t totalPosts = 0;
  std::int32_t totalDownloads = 0;
  std::int32_t totalUploads = 0;
};

// Times are Unix times of the BBS's local wall clock, as Renegade stores them.
struct UserValues {
  std::string userName;
  std::string realName;
  std::string location;
  std::int32_t birthDate = 0;
  std::int32_t lastOnTime = 0;
  std::uint8_t userFlags = 0;  // 0x02: deleted
  char sex = 'M';
};

struct BbsValues {
  std::string bbsName;
  std::string sysopName;
  std::string telnetUrl;
  std::string websiteUrl;
  std::string bbsPhone;
  std::string bbsSoftware;
  std::string description;
  std::string description2;
};

struct CallValues {
  std::uint8_t nodeNumber = 1;
  std::string userName;
  std::string location;
  std::int32_t callNumber = 0;
  std::int32_t callSpeed = 0;  // 0: local logon
  std::int32_t logonTime = 0;
  std::int32_t logoffTime = 0;
  bool newUser = false;
  bool hidden = false;
};

struct NodeValues {
  std::uint16_t nodeUser = 0;  // 0: nobody on the node
  std::string userName;
  std::string location;
  char sex = 'X';  // 'X': not known
  std::uint8_t age = 0;
  std::int32_t logonTime = 0;
  std::string description;
  std::uint8_t nodeFlags = 0;  // 0x20: invisible
};

struct DayValues {
  std::string historyDate;  // MM-DD-YYYY
  std::int32_t callers = 0;
  std::int32_t newUsers = 0;
  std::int32_t messagePosts = 0;
  std::int32_t emailSent = 0;
  std::int32_t feedbackSent = 0;
  std::int32_t errors = 0;
  std::int32_t uploads = 0;
  std::int32_t downloads = 0;
  std::int32_t uploadKbytes = 0;
  std::int32_t downloadKbytes = 0;
};

// One record of each kind, laid out byte for byte.
BuiltRecord buildSettings(const SettingsValues& values);
BuiltRecord buildSystem(const SystemValues& values);
BuiltRecord buildUser(const UserValues& values);
BuiltRecord buildBbs(const BbsValues& values);
BuiltRecord buildCall(const CallValues& values);
BuiltRecord buildNode(const NodeValues& values);
BuiltRecord buildDay(const DayValues& values);

// Record counts of the data files. The handcrafted records come first;
// a larger count is filled up with generated records, a smaller one keeps
// only the first records.
struct SampleSizes {
  std::uint32_t users;
  std::uint32_t callers;
  std::uint32_t days;
  std::uint32_t bbses;
  std::uint32_t nodes;
};

// The sizes of the plain sample: every handcrafted record, sixty days.
SampleSizes defaultSampleSizes();

// What the sample is made for. All dates and times are counted back from
// `now`: the history ends the day before, the last calls shortly before it.
struct SampleMoment {
  std::chrono::sys_days today;
  std::chrono::seconds timeOfDay{0};
};

// Today and the current time of day on the local clock.
SampleMoment currentMoment();
// The given day at a fixed evening hour, for reproducible samples.
SampleMoment fixedMoment(std::chrono::sys_days today);

// Record `index` of each data file of a sample of the given sizes.
// Precondition: index < the file's size.
UserValues sampleUser(const SampleMoment& moment, std::uint32_t index);
BbsValues sampleBbs(std::uint32_t index);
CallValues sampleCall(const SampleMoment& moment, const SampleSizes& sizes,
                      std::uint32_t index);
NodeValues sampleNode(const SampleMoment& moment, const SampleSizes& sizes,
                      std::uint32_t index);
DayValues sampleDay(const SampleMoment& moment, const SampleSizes& sizes,
                    std::uint32_t index);

// The settings a BBS starts with: no directories yet, the standard file
// prefixes (USERS, BBSLIST, LASTCALL, NODELIST, HISTORY), ten last callers
// and ten days of history listed.
SettingsValues startingSettings();
// The sample's own: its directories, and thirty days of history.
SettingsValues sampleSettings();
SystemValues sampleSystem(const SampleSizes& sizes);

// A failed directory or file operation; the message names the path and the
// reason and is ready to be shown as it is.
class SampleError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Writes the whole sample into `dir`, with `settings` as its webtally.cfg,
// creating directories as needed and overwriting the files it writes.
// Record files are written in large blocks, never held whole in memory.
// Throws SampleError.
void writeSampleBbs(const std::filesystem::path& dir, const SampleMoment& moment,
                    const SampleSizes& sizes,
                    const SettingsValues& settings = sampleSettings());

}  // namespace webtally
