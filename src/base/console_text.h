#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace webtally {

// A console message made of pieces of two kinds:
//  - coloured: the program's own words, whose colour codes are applied when
//    the message is written;
//  - literal: a text from outside the program (a path or name from the
//    settings or the system record, an environment variable), shown
//    character for character as code page 437 glyphs. Colour markers in it
//    stay on the screen, and carriage return, line feed, backspace and bell
//    show as their signs instead of acting;
//  - host: a path of this machine as the system names it (UTF-8 on Linux
//    and in the program's Windows names), shown as those characters, so
//    that what the sysop copies from a hint names that very path. It is
//    literal too: no code in it applies, and a control character or a byte
//    that is no UTF-8 shows as its code page 437 glyph. A setting in the
//    system's form and a command-line word (escaped by shownArgument) are
//    shown this way too.
// Neighbouring pieces of the same kind are kept as one.
class ConsoleText {
 public:
  struct Piece {
    std::string text;
    bool literal = false;
    // A literal piece that is a path of this machine (see above).
    bool host = false;
  };

  ConsoleText() = default;
  // A message of one coloured piece.
  explicit ConsoleText(std::string_view coloured) { add(coloured, false); }

  ConsoleText& coloured(std::string_view text) { return add(text, false); }
  ConsoleText& literal(std::string_view text) { return add(text, true); }
  ConsoleText& host(std::string_view text) { return add(text, true, true); }

  // Adds the pieces of `other` after these, each of its own kind.
  ConsoleText& append(const ConsoleText& other) {
    for (const Piece& piece : other.pieces_) add(piece.text, piece.literal, piece.host);
    return *this;
  }

  const std::vector<Piece>& pieces() const { return pieces_; }

  // The pieces run together as they stand, colour codes included: the
  // message for logs and exception texts.
  std::string joined() const {
    std::string out;
    for (const Piece& piece : pieces_) out += piece.text;
    return out;
  }

 private:
  ConsoleText& add(std::string_view text, bool literal, bool host = false) {
    if (text.empty()) return *this;
    if (!pieces_.empty() && pieces_.back().literal == literal && pieces_.back().host == host) {
      pieces_.back().text += text;
    } else {
      pieces_.push_back(Piece{std::string(text), literal, host});
    }
    return *this;
  }

  std::vector<Piece> pieces_;
};

}  // namespace webtally
