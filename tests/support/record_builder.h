#pragma once

// For tests: a record of a BBS file built byte by byte, with every field
// put at an offset the test writes out, so that a reader's own offsets are
// checked against the test's and not against themselves.
//
// TestRecord holds its own bytes: a zero-filled record of a given size, or
// a copy of bytes the test already has. TestRecordWriter puts the same
// fields into bytes that belong to something else, such as a record the
// program holds or a buffer the test fills itself. Numbers are stored
// little-endian; a text is a counted string, a length byte and then its
// characters, and leaves the bytes after them as they were. A field that
// reaches past the end of the bytes, or a text longer than a length byte
// can count, throws std::logic_error: a mistake in the test, which fails it.
//
// Header-only, so that the end-to-end tests, which link none of the
// program's code, can use it too.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace webtally {

// The setters TestRecord and TestRecordWriter share. `Self` gives the bytes
// (through its writable()) and is what each setter returns, so that calls
// chain.
template <class Self>
class TestRecordFields {
 public:
  Self& u8(std::size_t at, std::uint8_t v) {
    field(at, 1)[0] = v;
    return self();
  }
  Self& u16(std::size_t at, std::uint16_t v) { return littleEndian(at, v, 2); }
  Self& s16(std::size_t at, std::int16_t v) { return littleEndian(at, static_cast<std::uint16_t>(v), 2); }
  Self& u32(std::size_t at, std::uint32_t v) { return littleEndian(at, v, 4); }
  Self& s32(std::size_t at, std::int32_t v) { return littleEndian(at, static_cast<std::uint32_t>(v), 4); }

  // A counted string: its length byte, then its characters.
  Self& text(std::size_t at, std::string_view value) {
    if (value.size() > 255) throw std::logic_error("text too long for its length byte");
    field(at, 1 + value.size())[0] = static_cast<std::uint8_t>(value.size());
    return raw(at + 1, value);
  }
  // A counted string in a field of `capacity` characters (the whole field,
  // length byte and capacity, must fit): a longer value is cut to it.
  Self& cutText(std::size_t at, std::size_t capacity, std::string_view value) {
    field(at, 1 + capacity);
    return text(at, value.substr(0, capacity));
  }
  // Bytes as they are, with no length byte.
  Self& raw(std::size_t at, std::string_view value) {
    const std::span<std::uint8_t> bytes = field(at, value.size());
    std::transform(value.begin(), value.end(), bytes.begin(), [](char c) { return static_cast<std::uint8_t>(c); });
    return self();
  }

 private:
  Self& self() { return static_cast<Self&>(*this); }

  Self& littleEndian(std::size_t at, std::uint32_t v, std::size_t width) {
    const std::span<std::uint8_t> bytes = field(at, width);
    for (std::size_t i = 0; i < width; ++i) bytes[i] = static_cast<std::uint8_t>((v >> (8 * i)) & 0xFF);
    return self();
  }

  std::span<std::uint8_t> field(std::size_t at, std::size_t width) {
    const std::span<std::uint8_t> all = self().writable();
    if (at > all.size() || width > all.size() - at) throw std::logic_error("field past the end of its record");
    return all.subspan(at, width);
  }
};

// A record with bytes of its own.
class TestRecord : public TestRecordFields<TestRecord> {
 public:
  // `size` zero bytes.
  explicit TestRecord(std::size_t size) : bytes_(size, '\0') {}
  // A copy of `bytes`, for a record that starts from something other than
  // zeros: leftovers of an older program, or a file as a run left it.
  static TestRecord from(std::string bytes) {
    TestRecord record(0);
    record.bytes_ = std::move(bytes);
    return record;
  }

  const std::string& bytes() const { return bytes_; }
  std::string& bytes() { return bytes_; }
  // The bytes as the program's readers take a record.
  std::span<const std::uint8_t> view() const {
    return {reinterpret_cast<const std::uint8_t*>(bytes_.data()), bytes_.size()};
  }

 private:
  friend class TestRecordFields<TestRecord>;
  std::span<std::uint8_t> writable() { return {reinterpret_cast<std::uint8_t*>(bytes_.data()), bytes_.size()}; }

  std::string bytes_;
};

// Puts fields into bytes it does not own; they must outlive it.
class TestRecordWriter : public TestRecordFields<TestRecordWriter> {
 public:
  explicit TestRecordWriter(std::span<std::uint8_t> bytes) : bytes_(bytes) {}

 private:
  friend class TestRecordFields<TestRecordWriter>;
  std::span<std::uint8_t> writable() const { return bytes_; }

  std::span<std::uint8_t> bytes_;
};

}  // namespace webtally
