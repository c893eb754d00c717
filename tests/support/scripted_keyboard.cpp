/*
 * Plays back key codes from a script built beforehand. script_ and keyStart_ grow together, one
 * entry for each code, and position_ is the index of the next code in both.
 */
#include "support/scripted_keyboard.h"

namespace webtally {

ScriptedKeyboard& ScriptedKeyboard::type(const std::string& text) {
  for (char c : text) code(static_cast<std::uint8_t>(c));
  return *this;
}

ScriptedKeyboard& ScriptedKeyboard::extended(std::uint8_t scanCode) {
  code(0);
  script_.push_back(scanCode);
  keyStart_.push_back(false);
  return *this;
}

ScriptedKeyboard& ScriptedKeyboard::code(std::uint8_t c) {
  script_.push_back(c);
  keyStart_.push_back(true);
  return *this;
}

ScriptedKeyboard& ScriptedKeyboard::interrupt(int status, const std::string& cause) {
  interruptAt_ = script_.size() + 1;
  interruption_ = KeyboardInterrupted{status, cause};
  return *this;
}

std::uint8_t ScriptedKeyboard::readCode() {
  if (hook_ && (position_ >= keyStart_.size() || keyStart_[position_])) hook_(position_);
  if (interruptAt_ != 0 && position_ + 1 == interruptAt_) {
    // Cleared before the throw so that the interruption comes once; position_ has not moved, so
    // the next read goes on with the code that was due.
    interruptAt_ = 0;
    throw interruption_;
  }
  if (position_ >= script_.size()) throw ScriptExhausted();
  return script_[position_++];
}

}  // namespace webtally
