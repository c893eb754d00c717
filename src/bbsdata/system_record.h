#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "bbsdata/byte_fields.h"

namespace webtally {

// The BBS's system record: the first 9473 bytes of RENEGADE.DAT. Only the
// fields below are interpreted; the other bytes are kept as read.
class SystemRecord {
 public:
  static constexpr std::size_t kSize = 9473;

  SystemRecord() { bytes_.fill(0); }
  std::array<std::uint8_t, kSize>& bytes() { return bytes_; }
  RecordBytes view() const { return bytes_; }

  // Directory of USERS.DAT, BBSLIST.DAT, LASTON.DAT and HISTORY.DAT.
  std::string dataPath() const { return readCountedString(view(), 0); }
  std::string bbsName() const { return readCountedString(view(), 369); }
  std::string bbsPhone() const { return readCountedString(view(), 410); }
  std::string sysopName() const { return readCountedString(view(), 423); }
  std::int32_t totalCalls() const { return readS32(view(), 5904); }
  std::int16_t totalUsers() const { return readS16(view(), 5908); }
  // Directory of MULTNODE.DAT.
  std::string nodeDataPath() const { return readCountedString(view(), 5910); }
  std::uint16_t daysOnline() const { return readU16(view(), 6365); }
  std::int32_t totalTime() const { return readS32(view(), 6371); }
  std::int32_t totalPosts() const { return readS32(view(), 6375); }
  std::int32_t totalDownloads() const { return readS32(view(), 6379); }
  std::int32_t totalUploads() const { return readS32(view(), 6383); }

 private:
  std::array<std::uint8_t, kSize> bytes_;
};

}  // namespace webtally
