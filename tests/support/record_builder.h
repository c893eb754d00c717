#pragma once

// For tests: a record of a BBS file built byte by byte, with every field
// put at an offset the test writes out, so that a reader's own offsets are
// checked against the test's and not against themselves.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace webtally {

// A zero-filled record into which little-endian values are put at offsets.
// A field reaching past the record's end throws std::logic_error: a
// mistake in the test, which fails it.
class TestRecord {
 public:
  explicit TestRecord(std::size_t size) : bytes_(size, '\0') {}

  TestRecord& u8(std::size_t at, std::uint8_t v) {
    need(at, 1);
    bytes_[at] = static_cast<char>(v);
    return *this;
  }
  TestRecord& u16(std::size_t at, std::uint16_t v) {
    return u8(at, static_cast<std::uint8_t>(v & 0xFF)).u8(at + 1, static_cast<std::uint8_t>(v >> 8));
  }
  TestRecord& s32(std::size_t at, std::int32_t v) {
    const auto bits = static_cast<std::uint32_t>(v);
    return u16(at, static_cast<std::uint16_t>(bits & 0xFFFF)).u16(at + 2, static_cast<std::uint16_t>(bits >> 16));
  }
  // A counted string: its length byte, then its characters.
  TestRecord& text(std::size_t at, const std::string& value) {
    need(at, value.size() + 1);
    bytes_[at] = static_cast<char>(value.size());
    return raw(at + 1, value);
  }
  // Bytes as they are, with no length byte.
  TestRecord& raw(std::size_t at, const std::string& value) {
    need(at, value.size());
    std::copy(value.begin(), value.end(), bytes_.begin() + static_cast<std::ptrdiff_t>(at));
    return *this;
  }
  const std::string& bytes() const { return bytes_; }
  std::string& bytes() { return bytes_; }

 private:
  void need(std::size_t at, std::size_t width) const {
    if (at + width > bytes_.size()) throw std::logic_error("field past the end of its record");
  }
  std::string bytes_;
};

}  // namespace webtally
