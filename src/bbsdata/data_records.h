#pragma once

#include <cstdint>
#include <string_view>

#include "bbsdata/byte_fields.h"

namespace webtally {

// Views of one record of each BBS data file. Each wraps the record's bytes
// (exactly kSize of them) and reads its fields at their fixed offsets; the
// texts are views into those bytes.

// USERS.DAT. Record 0 is the sysop's own and never listed.
struct UserRecord {
  static constexpr std::size_t kSize = 512;
  RecordBytes bytes;

  std::string_view userName() const { return readCountedText(bytes, 0); }
  std::string_view realName() const { return readCountedText(bytes, 37); }
  std::string_view location() const { return readCountedText(bytes, 105); }
  std::int32_t birthDate() const { return readS32(bytes, 293); }
  std::int32_t lastOnTime() const { return readS32(bytes, 301); }
  std::uint8_t userFlags() const { return readU8(bytes, 362); }
  std::uint8_t sex() const { return readU8(bytes, 394); }
  // Bit 1 of the flags marks a deleted user.
  bool deleted() const { return (userFlags() & 0x02) != 0; }
};

// BBSLIST.DAT: other boards; every record is listed.
struct BbsListRecord {
  static constexpr std::size_t kSize = 603;
  RecordBytes bytes;

  std::string_view bbsName() const { return readCountedText(bytes, 8); }
  std::string_view sysopName() const { return readCountedText(bytes, 39); }
  std::string_view telnetUrl() const { return readCountedText(bytes, 70); }
  std::string_view websiteUrl() const { return readCountedText(bytes, 131); }
  std::string_view bbsPhone() const { return readCountedText(bytes, 192); }
  std::string_view bbsSoftware() const { return readCountedText(bytes, 213); }
  std::string_view description() const { return readCountedText(bytes, 231); }
  std::string_view description2() const { return readCountedText(bytes, 292); }
};

// LASTON.DAT: one record per call, the most recent last.
struct LastCallerRecord {
  static constexpr std::size_t kSize = 128;
  RecordBytes bytes;

  std::uint8_t nodeNumber() const { return readU8(bytes, 0); }
  std::string_view userName() const { return readCountedText(bytes, 1); }
  std::string_view location() const { return readCountedText(bytes, 38); }
  std::int32_t callNumber() const { return readS32(bytes, 69); }
  std::int32_t callSpeed() const { return readS32(bytes, 77); }
  std::int32_t logonTime() const { return readS32(bytes, 81); }
  std::int32_t logoffTime() const { return readS32(bytes, 85); }
  bool newUser() const { return readU8(bytes, 89) != 0; }
  bool hidden() const { return readU8(bytes, 90) != 0; }
};

// MULTNODE.DAT: record n describes node n + 1.
struct NodeRecord {
  static constexpr std::size_t kSize = 198;
  RecordBytes bytes;

  // 0 when nobody is on the node.
  std::uint16_t nodeUser() const { return readU16(bytes, 0); }
  std::string_view userName() const { return readCountedText(bytes, 2); }
  std::string_view location() const { return readCountedText(bytes, 39); }
  std::uint8_t sex() const { return readU8(bytes, 70); }
  std::uint8_t age() const { return readU8(bytes, 71); }
  std::int32_t logonTime() const { return readS32(bytes, 72); }
  std::string_view description() const { return readCountedText(bytes, 77); }
  std::uint8_t nodeFlags() const { return readU8(bytes, 98); }
  // Bit 5 of the flags keeps the node out of the listing.
  bool invisible() const { return (nodeFlags() & 0x20) != 0; }
};

// HISTORY.DAT: one record per day, the most recent last.
struct HistoryRecord {
  static constexpr std::size_t kSize = 65;
  RecordBytes bytes;

  std::string_view historyDate() const { return readCountedText(bytes, 0); }
  std::int32_t callers() const { return readS32(bytes, 25); }
  std::int32_t newUsers() const { return readS32(bytes, 29); }
  std::int32_t messagePosts() const { return readS32(bytes, 33); }
  std::int32_t emailSent() const { return readS32(bytes, 37); }
  std::int32_t feedbackSent() const { return readS32(bytes, 41); }
  std::int32_t errors() const { return readS32(bytes, 45); }
  std::int32_t uploads() const { return readS32(bytes, 49); }
  std::int32_t downloads() const { return readS32(bytes, 53); }
  std::int32_t uploadKbytes() const { return readS32(bytes, 57); }
  std::int32_t downloadKbytes() const { return readS32(bytes, 61); }
};

}  // namespace webtally
