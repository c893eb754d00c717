#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/keyboard.h"

namespace webtally {

// A keyboard for tests that plays back a script of key codes.
//
// The script is built from plain characters and extended keys; before each
// key is read (not before the scan code of an extended key) an optional
// hook sees how many codes have been read, so a test can look at the
// screen at that point. Reading past the end of the script
// throws ScriptExhausted, so a loop that waits for a key the test never
// meant to give fails instead of hanging.
class ScriptedKeyboard : public Keyboard {
 public:
  struct ScriptExhausted : std::runtime_error {
    ScriptExhausted() : std::runtime_error("the keyboard script ran out") {}
  };

  ScriptedKeyboard() = default;
  explicit ScriptedKeyboard(const std::string& typed) { type(typed); }

  // Adds each byte of `text` as one key.
  ScriptedKeyboard& type(const std::string& text);
  // Adds an extended key: code 0, then its scan code.
  ScriptedKeyboard& extended(std::uint8_t scanCode);
  // Adds one code as it stands.
  ScriptedKeyboard& code(std::uint8_t code);
  // Makes the read after the codes added so far throw KeyboardInterrupted.
  ScriptedKeyboard& interrupt(int status, const std::string& cause);

  // Called with the number of codes read so far before every key.
  void onRead(std::function<void(std::size_t)> hook) { hook_ = std::move(hook); }

  std::uint8_t readCode() override;

  std::size_t codesRead() const { return position_; }
  bool finished() const { return position_ == script_.size() && !interruptAt_; }

 private:
  std::vector<std::uint8_t> script_;
  // Whether each code starts a key (false for the scan code of an extended
  // key).
  std::vector<bool> keyStart_;
  std::size_t position_ = 0;
  std::function<void(std::size_t)> hook_;
  // Where the planned interruption stands in the script (position + 1), or 0.
  std::size_t interruptAt_ = 0;
  KeyboardInterrupted interruption_{0, ""};
};

}  // namespace webtally
