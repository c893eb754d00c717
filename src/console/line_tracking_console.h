#pragma once

#include "terminal/console.h"

namespace webtally {

// Passes everything on to another console and remembers whether the
// cursor is at the start of a line, so a report can begin on a line of its
// own.
class LineTrackingConsole : public Console {
 public:
  explicit LineTrackingConsole(Console& inner) : inner_(inner) {}

  void putChar(std::uint8_t c) override {
    inner_.putChar(c);
    if (c == '\r' || c == '\n') {
      atLineStart_ = true;
    } else if (c != 7) {
      atLineStart_ = false;
    }
  }
  void putGlyph(std::uint8_t c) override {
    inner_.putGlyph(c);
    atLineStart_ = false;
  }
  void lineEnd() override {
    inner_.lineEnd();
    atLineStart_ = true;
  }
  void setForeground(std::uint8_t v) override { inner_.setForeground(v); }
  void setBackground(std::uint8_t v) override { inner_.setBackground(v); }
  TextAttribute attribute() const override { return inner_.attribute(); }
  void flush() override { inner_.flush(); }

  bool atLineStart() const { return atLineStart_; }

 private:
  Console& inner_;
  bool atLineStart_ = true;
};

}  // namespace webtally
