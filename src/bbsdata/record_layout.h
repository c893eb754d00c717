#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "bbsdata/byte_fields.h"

namespace webtally {

// How a field's bytes hold its value. Numbers are little-endian.
enum class ValueKind : std::uint8_t {
  u8,
  u16,
  s16,
  s32,
  // A counted text: a length byte, then room for `capacity` characters.
  text,
  // One bit (`bit`, a mask) of the byte at the field's offset.
  flag,
  // A field this version's record does not have: it reads as an empty text
  // or 0, and writing it does nothing.
  absent,
};

// Where one field of a record sits and how it is stored.
struct FieldLayout {
  std::string_view name;
  ValueKind kind;
  std::uint16_t offset;
  // For text fields: the most characters the field holds.
  std::uint8_t capacity = 0;
  // For flag fields: the bit's mask.
  std::uint8_t bit = 0;
};

// The layout of one record kind: its size and its fields, indexed by the
// kind's field enumeration `Id` (whose last member is `count`). A layout is
// a value: the same record kind may be laid out differently by different
// versions of the BBS, and a run picks one.
template <typename Id>
struct RecordLayout {
  static constexpr std::size_t kFieldCount = static_cast<std::size_t>(Id::count);

  std::string_view name;
  std::size_t size;
  std::array<FieldLayout, kFieldCount> fields;

  constexpr const FieldLayout& operator[](Id id) const { return fields[static_cast<std::size_t>(id)]; }
};

// The bytes a field takes: a text's length byte and its whole room.
constexpr std::size_t fieldWidth(const FieldLayout& field) {
  switch (field.kind) {
    case ValueKind::u8:
    case ValueKind::flag:
      return 1;
    case ValueKind::u16:
    case ValueKind::s16:
      return 2;
    case ValueKind::s32:
      return 4;
    case ValueKind::text:
      return std::size_t{1} + field.capacity;
    case ValueKind::absent:
      break;
  }
  return 0;
}

// Whether every field of `layout` is named, lies inside the record (texts
// with room for their characters) and, for flags, names a bit.
template <typename Id>
constexpr bool fieldsFit(const RecordLayout<Id>& layout) {
  for (const FieldLayout& field : layout.fields) {
    const std::size_t width = fieldWidth(field);
    if (field.name.empty() || field.offset + width > layout.size) return false;
    if (field.kind == ValueKind::flag && field.bit == 0) return false;
  }
  return true;
}

// One field placed by its id, for makeLayout.
template <typename Id>
struct FieldAt {
  Id id;
  FieldLayout layout;
};

// A layout whose fields are put into the slots of their ids, so a table
// written in any order cannot give a field the place of another. Missing
// or repeated ids, and fields that do not fit the record, make the layout
// fail to compile (in a constant expression) or throw.
template <typename Id, std::size_t N>
constexpr RecordLayout<Id> makeLayout(std::string_view name, std::size_t size, const FieldAt<Id> (&fields)[N]) {
  static_assert(N == RecordLayout<Id>::kFieldCount, "every field of the record kind needs a place");
  RecordLayout<Id> layout{name, size, {}};
  std::array<bool, N> placed{};
  for (const FieldAt<Id>& field : fields) {
    const auto slot = static_cast<std::size_t>(field.id);
    if (slot >= N || placed[slot]) throw "a field is placed twice";
    placed[slot] = true;
    layout.fields[slot] = field.layout;
  }
  if (!fieldsFit(layout)) throw "a field does not fit its record";
  return layout;
}

// Reads the fields of one record through its layout. The bytes are those of
// exactly one record; reads never go past them (see byte_fields.h). Texts
// are views into the bytes.
template <typename Id>
class RecordView {
 public:
  RecordView(RecordBytes bytes, const RecordLayout<Id>& layout) : bytes_(bytes), layout_(&layout) {}

  RecordBytes bytes() const { return bytes_; }
  const RecordLayout<Id>& layout() const { return *layout_; }

  std::string_view text(Id id) const {
    const FieldLayout& field = (*layout_)[id];
    if (field.kind == ValueKind::absent) return {};
    return readCountedText(bytes_, field.offset);
  }

  // A version of the BBS whose record lacks the field gives it as absent;
  // it then reads as an empty text or 0, which a page must not take for a
  // value.
  bool has(Id id) const { return (*layout_)[id].kind != ValueKind::absent; }

  // A number of any of the integer kinds, widened.
  std::int32_t number(Id id) const {
    const FieldLayout& field = (*layout_)[id];
    switch (field.kind) {
      case ValueKind::u8:
      case ValueKind::flag:
        return readU8(bytes_, field.offset);
      case ValueKind::u16:
        return readU16(bytes_, field.offset);
      case ValueKind::s16:
        return readS16(bytes_, field.offset);
      case ValueKind::absent:
        return 0;
      case ValueKind::s32:
      case ValueKind::text:
        break;
    }
    return readS32(bytes_, field.offset);
  }

  // A flag field's bit; any other field is true when its first byte is not 0.
  bool flag(Id id) const {
    const FieldLayout& field = (*layout_)[id];
    if (field.kind == ValueKind::absent) return false;
    const std::uint8_t byte = readU8(bytes_, field.offset);
    return field.kind == ValueKind::flag ? (byte & field.bit) != 0 : byte != 0;
  }

 private:
  RecordBytes bytes_;
  const RecordLayout<Id>* layout_;
};

// Writes fields through a layout into a record the program makes itself
// (the settings file, the sample BBS). Writing a text longer than its
// field's capacity cuts it to the capacity; the unused rest of the field
// keeps its bytes.
template <typename Id>
class RecordWriter {
 public:
  RecordWriter(std::span<std::uint8_t> bytes, const RecordLayout<Id>& layout) : bytes_(bytes), layout_(&layout) {}

  // How the record stores the field, for values that go in differently
  // by kind (a day as a text or as a stored moment).
  ValueKind kind(Id id) const { return (*layout_)[id].kind; }

  RecordWriter& text(Id id, std::string_view value) {
    const FieldLayout& field = (*layout_)[id];
    if (field.kind == ValueKind::absent) return *this;
    writeCountedString(bytes_, field.offset, field.capacity, value);
    return *this;
  }

  RecordWriter& number(Id id, std::int32_t value) {
    const FieldLayout& field = (*layout_)[id];
    switch (field.kind) {
      case ValueKind::u8:
      case ValueKind::flag:
        writeU8(bytes_, field.offset, static_cast<std::uint8_t>(value));
        break;
      case ValueKind::u16:
      case ValueKind::s16:
        writeS16(bytes_, field.offset, static_cast<std::int16_t>(value));
        break;
      case ValueKind::s32:
      case ValueKind::text:
        writeS32(bytes_, field.offset, value);
        break;
      case ValueKind::absent:
        break;
    }
    return *this;
  }

  // Zeroes all the bytes of a field, a text's whole room included, as a
  // new record has them. A flag field's byte is zeroed as a whole.
  RecordWriter& clear(Id id) {
    const FieldLayout& field = (*layout_)[id];
    const std::size_t width = fieldWidth(field);
    for (std::size_t i = field.offset; i < field.offset + width && i < bytes_.size(); ++i) bytes_[i] = 0;
    return *this;
  }

  // Sets or clears a flag field's bit, keeping the other bits of its byte.
  RecordWriter& flag(Id id, bool on) {
    const FieldLayout& field = (*layout_)[id];
    if (field.kind == ValueKind::absent) return *this;
    if (field.kind != ValueKind::flag) {
      writeU8(bytes_, field.offset, on ? 1 : 0);
      return *this;
    }
    const std::uint8_t byte = readU8(bytes_, field.offset);
    writeU8(bytes_, field.offset, static_cast<std::uint8_t>(on ? byte | field.bit : byte & ~field.bit));
    return *this;
  }

 private:
  std::span<std::uint8_t> bytes_;
  const RecordLayout<Id>* layout_;
};

}  // namespace webtally
