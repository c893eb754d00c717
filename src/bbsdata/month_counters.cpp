#include "bbsdata/month_counters.h"

#include <algorithm>
#include <array>

#include "base/text_utils.h"

namespace webtally {
namespace {

// The header: a mark of the file's kind, then the month and the date text.
constexpr std::string_view kMagic = "WTMONTH\x1a";
constexpr std::size_t kMonthAt = 8;
constexpr std::size_t kSinceAt = 12;
constexpr std::size_t kSinceCapacity = 10;

// A user's record.
constexpr std::size_t kHandleMarkAt = 0;
constexpr std::size_t kFirstOnAt = 4;
constexpr std::size_t kCountersAt = 8;
static_assert(kCountersAt + 4 * kCountedFields.size() == kMonthRecordSize);

void putS32(std::string& record, std::size_t at, std::int32_t value) {
  writeS32(std::span(reinterpret_cast<std::uint8_t*>(record.data()), record.size()), at, value);
}

// Each byte as upperCaseChar gives it: "a".."z" as capitals, every other
// byte as it is.
constexpr std::array<std::uint8_t, 256> kUpperCase = [] {
  std::array<std::uint8_t, 256> table{};
  for (std::size_t byte = 0; byte < table.size(); ++byte) {
    table[byte] = static_cast<std::uint8_t>(upperCaseChar(static_cast<char>(byte)));
  }
  return table;
}();

// FNV-1a over the handle in capitals: Renegade stores handles in capitals,
// and a sysop's edit of their case is no new user. Every user's mark is
// made on every run, its bytes made capitals by a table, with no branch on
// their case.
std::int32_t handleMark(std::string_view handle) {
  std::uint32_t hash = 2166136261u;
  for (const char c : handle) {
    hash ^= kUpperCase[static_cast<std::uint8_t>(c)];
    hash *= 16777619u;
  }
  return static_cast<std::int32_t>(hash);
}

}  // namespace

std::string monthHeaderBytes(const MonthHeader& header) {
  std::string record(kMonthRecordSize, '\0');
  record.replace(0, kMagic.size(), kMagic);
  putS32(record, kMonthAt, header.month);
  writeCountedString(std::span(reinterpret_cast<std::uint8_t*>(record.data()), record.size()), kSinceAt, kSinceCapacity,
                     header.since);
  return record;
}

std::optional<MonthHeader> readMonthHeader(RecordBytes bytes) {
  if (bytes.size() != kMonthRecordSize) return std::nullopt;
  if (!std::equal(kMagic.begin(), kMagic.end(), bytes.begin(),
                  [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; })) {
    return std::nullopt;
  }
  MonthHeader header{.month = readS32(bytes, kMonthAt), .since = std::string(readCountedText(bytes, kSinceAt))};
  const std::int32_t month = header.month % 100;
  if (header.month <= 0 || month < 1 || month > 12 || header.since.size() > kSinceCapacity) return std::nullopt;
  return header;
}

std::int32_t monthOfDate(std::string_view dateText) {
  if (dateText.size() < 10) return 0;
  return textToInt(std::string(dateText.substr(6, 4))) * 100 + textToInt(std::string(dateText.substr(0, 2)));
}

// Written in place at the end of `out`: every user's record is written at
// the month's first run.
void appendMonthUser(std::string& out, const UserView& user, const UserCounters& counters) {
  const std::size_t at = out.size();
  out.resize(at + kMonthRecordSize);
  const std::span<std::uint8_t> record(reinterpret_cast<std::uint8_t*>(out.data()) + at, kMonthRecordSize);
  writeS32(record, kHandleMarkAt, handleMark(user.text(UserField::userName)));
  writeS32(record, kFirstOnAt, user.number(UserField::firstOnTime));
  for (std::size_t i = 0; i < counters.size(); ++i) {
    writeS32(record, kCountersAt + 4 * i, static_cast<std::int32_t>(counters[i]));
  }
}

// A 16-bit total is kept as 0..65535 and read back the same way. Every
// user's record is read on every run, so the whole record is checked for
// its size once and its numbers read straight from the bytes.
UserCounters monthBaseline(RecordBytes kept, const UserView& user) {
  UserCounters baseline{};
  if (kept.size() < kMonthRecordSize) return baseline;
  const auto at = [bytes = kept.data()](std::size_t offset) {
    const std::uint8_t* word = bytes + offset;
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(word[0]) | (static_cast<std::uint32_t>(word[1]) << 8) |
                                     (static_cast<std::uint32_t>(word[2]) << 16) |
                                     (static_cast<std::uint32_t>(word[3]) << 24));
  };
  if (at(kFirstOnAt) != user.number(UserField::firstOnTime) ||
      at(kHandleMarkAt) != handleMark(user.text(UserField::userName))) {
    return baseline;
  }
  for (std::size_t i = 0; i < baseline.size(); ++i) baseline[i] = at(kCountersAt + 4 * i);
  return baseline;
}

}  // namespace webtally
