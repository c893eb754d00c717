#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace webtally {

// Little-endian fields read at fixed offsets from a record's bytes. Reads
// that would reach past the end of the record give the bytes that exist
// (missing bytes count as zero), never memory outside it.
using RecordBytes = std::span<const std::uint8_t>;

// (Inline: every listed record reads several.)
inline std::uint8_t readU8(RecordBytes record, std::size_t offset) {
  return offset < record.size() ? record[offset] : 0;
}

inline std::uint16_t readU16(RecordBytes record, std::size_t offset) {
  if (offset + 2 <= record.size()) return static_cast<std::uint16_t>(record[offset] | (record[offset + 1] << 8));
  return static_cast<std::uint16_t>(readU8(record, offset) | (readU8(record, offset + 1) << 8));
}

inline std::int16_t readS16(RecordBytes record, std::size_t offset) {
  return static_cast<std::int16_t>(readU16(record, offset));
}

inline std::int32_t readS32(RecordBytes record, std::size_t offset) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(readU16(record, offset)) |
                                   (static_cast<std::uint32_t>(readU16(record, offset + 2)) << 16));
}

// A counted text: the length byte at `offset`, then that many characters.
// A length that reaches past the end of the record is cut at the record's
// end; inside the record the length byte is used as it stands. The text is
// a view into the record's bytes.
std::string_view readCountedText(RecordBytes record, std::size_t offset);

// The writing counterparts, for records the program saves itself.
// Bytes that would fall outside the record are not written.
void writeU8(std::span<std::uint8_t> record, std::size_t offset, std::uint8_t value);
void writeS16(std::span<std::uint8_t> record, std::size_t offset, std::int16_t value);
void writeS32(std::span<std::uint8_t> record, std::size_t offset, std::int32_t value);
// Stores the length byte and the characters, keeping the bytes after them;
// a text longer than `capacity` is cut to it.
void writeCountedString(std::span<std::uint8_t> record, std::size_t offset, std::size_t capacity,
                        std::string_view text);

}  // namespace webtally
