#pragma once

#include <string>

#include "base/cp437.h"
#include "terminal/console.h"

namespace webtally {

// A console for tests that collects the characters written as text, with
// "\n" for each line end, and remembers the foreground of the first one.
class TextConsole : public Console {
 public:
  void putChar(std::uint8_t c) override {
    if (text.empty()) firstForeground = attr_.foreground;
    text += static_cast<char>(c);
  }
  // A character of a host path: as its UTF-8 bytes.
  void putUnicode(char32_t cp) override {
    if (text.empty()) firstForeground = attr_.foreground;
    appendUtf8(text, cp);
  }
  void lineEnd() override { text += '\n'; }
  void setForeground(std::uint8_t v) override { applyForeground(attr_, v); }
  void setBackground(std::uint8_t v) override { applyBackground(attr_, v); }
  TextAttribute attribute() const override { return attr_; }

  std::string text;
  // The foreground of text's first character; -1 while text is empty.
  int firstForeground = -1;

 private:
  TextAttribute attr_;
};

}  // namespace webtally
