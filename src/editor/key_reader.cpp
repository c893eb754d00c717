#include "editor/key_reader.h"

#include "base/text_utils.h"
#include "terminal/scan_codes.h"

namespace webtally {
namespace {

constexpr std::uint8_t kDelete = 127;

// The special key of a scan code; nothing when the editor has no use for it.
std::optional<SpecialKey> specialKeyOf(std::uint8_t scan) {
  switch (scan) {
    case scan_code::up:
      return SpecialKey::up;
    case scan_code::down:
      return SpecialKey::down;
    case scan_code::left:
      return SpecialKey::left;
    case scan_code::right:
      return SpecialKey::right;
    case scan_code::del:
      return SpecialKey::del;
    case scan_code::home:
      return SpecialKey::home;
    case scan_code::end:
      return SpecialKey::end;
    default:
      return std::nullopt;
  }
}

}  // namespace

Key Key::upperCased() const { return isSpecial() ? *this : typed(upperCaseKey(character_)); }

std::uint8_t upperCaseKey(std::uint8_t c) { return static_cast<std::uint8_t>(upperCaseChar(static_cast<char>(c))); }

Key readKey(Keyboard& keyboard) {
  for (;;) {
    const std::uint8_t c = keyboard.readCode();
    if (c == 0) {
      // A scan code taken as a character would be a letter or sign ("R" for
      // Insert, ";" for F1) and count as typed; such keys mean nothing to
      // the editor, so they are passed over.
      if (const std::optional<SpecialKey> special = specialKeyOf(keyboard.readCode())) return Key::special(*special);
      continue;
    }
    if (c == kDelete) return Key::special(SpecialKey::del);
    return Key::typed(c);
  }
}

}  // namespace webtally
