#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/text_utils.h"

namespace webtally {

// Writes one JSON document into a text the caller owns and empties as it
// likes (a feed of a million entries is handed on in pieces, never held
// whole). Separators and indentation are the writer's: the caller says what
// comes, in order. Containers down to `indentedLevels` deep put each of
// their members on a line of its own, indented by two blanks a level;
// deeper ones stay on one line, so a list of records has one record a line.
// Every text comes out as valid JSON and valid UTF-8, whatever it held.
class JsonWriter {
 public:
  JsonWriter(std::string& out, int indentedLevels) : out_(out), indentedLevels_(indentedLevels) {}

  void beginObject() { open('{'); }
  void endObject() { close('}'); }
  void beginArray() { open('['); }
  void endArray() { close(']'); }
  // The name of the next member of the object being written: one of the
  // program's own, in printable ASCII without quotes or backslashes, which
  // goes out as it is.
  void key(std::string_view name);

  // A text given in UTF-8. Control characters, quotes and backslashes are
  // escaped; a byte that is no part of a valid UTF-8 sequence comes out as
  // U+FFFD.
  void string(std::string_view utf8);
  // A text from the BBS's files, in code page 437: each byte as the
  // character the code page shows for it; NUL bytes are left out.
  void cp437String(std::string_view cp437);
  void number(std::int64_t value) {
    beforeMember();
    appendInt(out_, value);
  }
  void boolean(bool value) {
    beforeMember();
    out_ += value ? std::string_view("true") : std::string_view("false");
  }
  void null() {
    beforeMember();
    out_ += std::string_view("null");
  }

  // Ends the document with a line end; true when every container was
  // closed.
  bool finish();

 private:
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
  void open(char bracket);
  void close(char bracket);
  void newLine(std::size_t depth);
  void appendEscaped(char32_t cp);

  std::string& out_;
  int indentedLevels_;
  // One entry per open container: whether it has a member yet.
  std::vector<std::uint8_t> started_;
  // A key was just written: the value follows it on its line.
  bool afterKey_ = false;
};

}  // namespace webtally
