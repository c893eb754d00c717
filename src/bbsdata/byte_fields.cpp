/*
 * Reads counted texts from a record and writes numbers and counted texts into it, clipping at the
 * record's end. Wider numbers are split into narrower writes that end in writeU8, whose single
 * bounds check covers them all.
 */
#include "bbsdata/byte_fields.h"

#include <algorithm>

namespace webtally {

std::string_view readCountedText(RecordBytes record, std::size_t offset) {
  if (offset >= record.size()) return {};
  const std::size_t first = offset + 1;
  // The check above keeps first within the record's size, so this subtraction cannot wrap; a
  // length byte in the last position leaves 0 characters.
  const std::size_t length = std::min<std::size_t>(record[offset], record.size() - first);
  return {reinterpret_cast<const char*>(record.data()) + first, length};
}

void writeU8(std::span<std::uint8_t> record, std::size_t offset, std::uint8_t value) {
  if (offset < record.size()) record[offset] = value;
}

void writeS16(std::span<std::uint8_t> record, std::size_t offset, std::int16_t value) {
  // Unsigned bits make the split plain: -2 becomes 0xFFFE, stored as FE, then FF.
  const auto bits = static_cast<std::uint16_t>(value);
  writeU8(record, offset, static_cast<std::uint8_t>(bits & 0xFF));
  writeU8(record, offset + 1, static_cast<std::uint8_t>(bits >> 8));
}

void writeS32(std::span<std::uint8_t> record, std::size_t offset, std::int32_t value) {
  const auto bits = static_cast<std::uint32_t>(value);
  writeS16(record, offset, static_cast<std::int16_t>(bits & 0xFFFF));
  writeS16(record, offset + 2, static_cast<std::int16_t>(bits >> 16));
}

void writeCountedString(std::span<std::uint8_t> record, std::size_t offset, std::size_t capacity,
                        std::string_view text) {
  if (offset >= record.size()) return;
  // One byte is taken off for the length byte.
  const std::size_t room = std::min(capacity, record.size() - offset - 1);
  const std::size_t length = std::min(text.size(), room);
  record[offset] = static_cast<std::uint8_t>(length);
  std::copy_n(text.begin(), length, record.begin() + static_cast<std::ptrdiff_t>(offset + 1));
}

}  // namespace webtally
