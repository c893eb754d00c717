#pragma once

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace webtally {

// Writes one JSON document into a text of its own, which the caller hands
// on and clears as it likes (a feed of a million entries goes out in
// pieces, never held whole). Separators and indentation are the writer's:
// the caller says what comes, in order. Containers down to
// `indentedLevels` deep put each of their members on a line of its own,
// indented by two blanks a level; deeper ones stay on one line, so a list
// of records has one record a line. Every text comes out as valid JSON and
// valid UTF-8, whatever it held.
class JsonWriter {
 public:
  // `room`: the bytes the text is expected to reach between two clear()s;
  // it grows beyond as needed. Memory not yet written is not touched.
  explicit JsonWriter(int indentedLevels, std::size_t room = 0) : indentedLevels_(indentedLevels) { grow(room); }

  // The document's text written since the last clear().
  std::string_view text() const { return std::string_view(buffer_.get(), used_); }
  // Forgets the text written so far (the caller has handed it on).
  void clear() { used_ = 0; }

  void beginObject() { open('{'); }
  void endObject() { close('}'); }
  void beginArray() { open('['); }
  void endArray() { close(']'); }
  // The name of the next member of the object being written: one of the
  // program's own, in printable ASCII without quotes or backslashes, which
  // goes out as it is.
  void key(std::string_view name) {
    beforeMember();
    char* at = room(name.size() + 4);
    *at++ = '"';
    std::memcpy(at, name.data(), name.size());
    at += name.size();
    *at++ = '"';
    *at++ = ':';
    // In an indented object the value is set off from its name.
    if (started_.size() <= static_cast<std::size_t>(indentedLevels_)) *at++ = ' ';
    used_ = static_cast<std::size_t>(at - buffer_.get());
    afterKey_ = true;
  }

  // A text given in UTF-8. Control characters, quotes and backslashes are
  // escaped; a byte that is no part of a valid UTF-8 sequence comes out as
  // U+FFFD.
  void string(std::string_view utf8);
  // A text from the BBS's files, in code page 437: each byte as the
  // character the code page shows for it; NUL bytes are left out.
  void cp437String(std::string_view cp437);
  void number(std::int64_t value) {
    beforeMember();
    char* at = room(20);
    used_ = static_cast<std::size_t>(std::to_chars(at, at + 20, value).ptr - buffer_.get());
  }
  // A number already written as JSON number text ("2.50"), as it stands.
  void numberText(std::string_view text) {
    beforeMember();
    put(text);
  }
  void boolean(bool value) {
    beforeMember();
    put(value ? std::string_view("true") : std::string_view("false"));
  }
  void null() {
    beforeMember();
    put("null");
  }

  // Takes up a document another writer has opened: as if `depth`
  // containers were open, each with a member already (the next member
  // comes after a comma). For parts of one list made apart.
  void resumeInside(std::size_t depth) { started_.assign(depth, 1); }
  // Notes that the innermost open container got members that were written
  // apart (by writers that took it up), so that it is closed as one with
  // members.
  void membersWrittenApart() {
    if (!started_.empty()) started_.back() = 1;
  }
  // Ends the document with a line end; true when every container was
  // closed.
  bool finish();

 private:
  // Room for `n` more bytes at the end of the text; used_ is not moved.
  char* room(std::size_t n) {
    if (used_ + n > capacity_) grow(std::max(capacity_ * 2, used_ + n + 4096));
    return buffer_.get() + used_;
  }
  void grow(std::size_t capacity);
  void put(std::string_view bytes) {
    if (bytes.empty()) return;
    std::memcpy(room(bytes.size()), bytes.data(), bytes.size());
    used_ += bytes.size();
  }
  void put(char c) {
    *room(1) = c;
    ++used_;
  }

  // Before a value or a key: the comma and line end it needs (none after a
  // key, nor for the document itself).
  void beforeMember() {
    if (afterKey_) {
      afterKey_ = false;
    } else if (!started_.empty()) {
      separate();
    }
  }
  void separate();
  void open(char bracket) {
    beforeMember();
    put(bracket);
    started_.push_back(0);
  }
  void close(char bracket) {
    if (started_.empty()) return;
    const bool hadMembers = started_.back() != 0;
    started_.pop_back();
    if (hadMembers && started_.size() < static_cast<std::size_t>(indentedLevels_)) newLine(started_.size());
    put(bracket);
  }
  void newLine(std::size_t depth);
  void appendEscaped(char32_t cp);
  // A whole text between quotes, when it needs no escaping.
  void quoted(std::string_view plain);

  std::unique_ptr<char[]> buffer_;
  std::size_t capacity_ = 0;
  std::size_t used_ = 0;
  int indentedLevels_;
  // One entry per open container: whether it has a member yet.
  std::vector<std::uint8_t> started_;
  // A key was just written: the value follows it on its line.
  bool afterKey_ = false;
};

}  // namespace webtally
