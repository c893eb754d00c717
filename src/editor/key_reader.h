#pragma once

#include <cstdint>

#include "platform/keyboard.h"

namespace webtally {

// Characters of the keys the editor reacts to.
namespace key {
inline constexpr std::uint8_t backspace = 8;
inline constexpr std::uint8_t enter = 13;
inline constexpr std::uint8_t ctrlY = 25;
inline constexpr std::uint8_t esc = 27;
}  // namespace key

// Which special key the last readKey call read; all false for an ordinary
// character.
struct KeyFlags {
  bool arrowUp = false;
  bool arrowDown = false;
  bool arrowLeft = false;
  bool arrowRight = false;
  bool deleteKey = false;
  bool homeKey = false;
  bool endKey = false;

  bool any() const { return arrowUp || arrowDown || arrowLeft || arrowRight || deleteKey || homeKey || endKey; }
};

// Waits for one key and returns its character, setting `flags` afresh.
//
// The arrows, Delete, Home and End set their flag and return their scan
// code as the character (Up gives 72, "H"); callers test the flags first.
// The character 127 counts as Delete and returns 0. Extended keys that set
// no flag (Insert, Page Up/Down, the function keys) are skipped, so that
// they can neither type a letter into a field nor act as a menu hotkey.
std::uint8_t readKey(Keyboard& keyboard, KeyFlags& flags);

// A key's character with "a".."z" made capitals, as every comparison of
// keys takes it.
std::uint8_t upperCaseKey(std::uint8_t c);

}  // namespace webtally
