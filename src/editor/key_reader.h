#pragma once

#include <cstdint>
#include <optional>

#include "platform/keyboard.h"
#include "terminal/scan_codes.h"

namespace webtally {

// The keys without a character that the editor acts on.
enum class SpecialKey : std::uint8_t { up, down, left, right, del, home, end };

// One key as the editor reads it: either a character or one special key.
class Key {
 public:
  static constexpr Key typed(std::uint8_t c) { return Key(c, std::nullopt); }
  static constexpr Key special(SpecialKey s) { return Key(0, s); }

  constexpr bool isSpecial() const { return special_.has_value(); }
  constexpr bool is(SpecialKey s) const { return special_ == s; }
  // No special key is a character: Delete is never the character 127.
  constexpr bool is(std::uint8_t c) const { return !special_ && character_ == c; }
  // 0 for a special key.
  constexpr std::uint8_t character() const { return character_; }
  // The same key with "a".."z" made capitals; special keys stay as they are.
  Key upperCased() const;

  constexpr bool operator==(const Key&) const = default;

 private:
  constexpr Key(std::uint8_t c, std::optional<SpecialKey> s) : character_(c), special_(s) {}

  std::uint8_t character_;
  std::optional<SpecialKey> special_;
};

// Waits for one key. The arrows, Delete, Home and End come as their special key; so does the
// character 127, as Delete. Extended keys the editor has no use for
// (Insert, Page Up/Down, the function keys) are skipped, so that they can
// neither type a letter into a field nor act as a menu hotkey.
Key readKey(Keyboard& keyboard);

// A key's character with "a".."z" made capitals, as every comparison of
// keys takes it.
std::uint8_t upperCaseKey(std::uint8_t c);

}  // namespace webtally
