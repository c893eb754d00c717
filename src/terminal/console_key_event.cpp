#include "terminal/console_key_event.h"

#include "base/cp437.h"
#include "terminal/scan_codes.h"

namespace webtally {
namespace {

// The virtual-key codes the translation looks at, as Windows numbers them.
namespace vk {
constexpr std::uint16_t menu = 0x12;  // Alt
constexpr std::uint16_t escape = 0x1B;
constexpr std::uint16_t prior = 0x21;
constexpr std::uint16_t next = 0x22;
constexpr std::uint16_t end = 0x23;
constexpr std::uint16_t home = 0x24;
constexpr std::uint16_t left = 0x25;
constexpr std::uint16_t up = 0x26;
constexpr std::uint16_t right = 0x27;
constexpr std::uint16_t down = 0x28;
constexpr std::uint16_t insert = 0x2D;
constexpr std::uint16_t del = 0x2E;
constexpr std::uint16_t f1 = 0x70;
constexpr std::uint16_t f10 = 0x79;
}  // namespace vk

constexpr std::uint32_t kAlt = console_key_state::leftAlt | console_key_state::rightAlt;
constexpr std::uint32_t kCtrl = console_key_state::leftCtrl | console_key_state::rightCtrl;

// The scan code of an extended key, or 0 when the key is none of them. The
// virtual-key code is looked at rather than the scan code: the keypad with
// Num Lock off reports the same keys as the grey block, and Windows has
// already mapped keyboards whose scan codes differ.
std::uint8_t extendedScan(std::uint16_t key) {
  switch (key) {
    case vk::prior:
      return scan_code::pageUp;
    case vk::next:
      return scan_code::pageDown;
    case vk::end:
      return scan_code::end;
    case vk::home:
      return scan_code::home;
    case vk::left:
      return scan_code::left;
    case vk::up:
      return scan_code::up;
    case vk::right:
      return scan_code::right;
    case vk::down:
      return scan_code::down;
    case vk::insert:
      return scan_code::insert;
    case vk::del:
      return scan_code::del;
    default:
      break;
  }
  if (key >= vk::f1 && key <= vk::f10) return static_cast<std::uint8_t>(scan_code::f1 + (key - vk::f1));
  return 0;
}

// Whether the key is one of the keypad's digit keys when Num Lock is off
// (Delete, the keypad's ".", is no digit).
bool isKeypadDigitKey(std::uint16_t key) { return key == vk::insert || (key >= vk::prior && key <= vk::down); }

bool isHighSurrogate(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool isLowSurrogate(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

}  // namespace

void ConsoleKeyTranslator::feed(const ConsoleKeyEvent& event) {
  const int count = event.repeatCount == 0 ? 1 : event.repeatCount;
  const bool alt = (event.controlKeyState & kAlt) != 0;
  const bool ctrl = (event.controlKeyState & kCtrl) != 0;
  const bool enhanced = (event.controlKeyState & console_key_state::enhancedKey) != 0;

  if (!event.keyDown) {
    // Releases carry nothing, except that the character typed as Alt and
    // keypad digits arrives with the release of Alt.
    if (event.virtualKeyCode == vk::menu && event.unicodeChar != 0) {
      highSurrogate_ = 0;
      character(event.unicodeChar, 1);
    }
    return;
  }

  if (const std::uint8_t scan = extendedScan(event.virtualKeyCode)) {
    // Alt held with a keypad key is the typing of a character code, whose
    // character comes when Alt is let go; the grey keys are still keys.
    if (alt && !ctrl && !enhanced && isKeypadDigitKey(event.virtualKeyCode)) return;
    // Modifiers are ignored, as KeyDecoder ignores them in the sequences
    // of modified keys: DOS has no codes for most of them, and the plain
    // key does what the user most likely wants.
    highSurrogate_ = 0;
    for (int i = 0; i < count; ++i) {
      emit(0, 1);
      emit(scan, 1);
    }
    return;
  }

  // Some consoles (Wine's on a terminal) report Esc without its character.
  const char16_t unit =
      event.unicodeChar == 0 && event.virtualKeyCode == vk::escape ? char16_t{key::esc} : event.unicodeChar;
  if (unit == 0) return;  // a modifier, F11, a Windows key...
  if (isHighSurrogate(unit)) {
    highSurrogate_ = unit;
    return;
  }
  const char16_t high = highSurrogate_;
  highSurrogate_ = 0;
  if (isLowSurrogate(unit)) {
    if (high == 0) return;  // the second half of nothing
    character(0x10000 + ((static_cast<char32_t>(high) - 0xD800) << 10) + (unit - 0xDC00), count);
    return;
  }
  // Alt with a key is no character in DOS programs; with Ctrl as well it
  // is AltGr (or Ctrl+Alt, which Windows treats the same), whose character
  // is what the keyboard layout puts there.
  if (alt && !ctrl) return;
  // Shift+Tab reaches a terminal program as a sequence KeyDecoder knows no
  // key for; dropping it here too keeps the editor the same on both.
  if (unit == key::tab && (event.controlKeyState & console_key_state::shift) != 0) return;
  character(unit, count);
}

std::optional<std::uint8_t> ConsoleKeyTranslator::next() {
  if (out_.empty()) return std::nullopt;
  const std::uint8_t code = out_.front();
  out_.pop_front();
  return code;
}

void ConsoleKeyTranslator::character(char32_t cp, int count) {
  if (cp < 0x80) {
    switch (cp) {
      case 0:
        return;
      case key::ctrlC:
        interrupt_ = true;
        return;
      case key::backspace:
      case key::del:
        // Ctrl+Backspace types DEL; DOS knows only 8.
        emit(key::backspace, count);
        return;
      case key::lineFeed:
        // Ctrl+Enter.
        emit(key::enter, count);
        return;
      default:
        emit(static_cast<std::uint8_t>(cp), count);
        return;
    }
  }
  // Code page 437 shows glyphs for 0..31 and 127 too, but as key codes
  // those are control keys, so a typed arrow glyph must not act as one.
  const std::optional<std::uint8_t> code = unicodeToCp437(cp);
  if (code && *code >= 32 && *code != key::del) emit(*code, count);
}

void ConsoleKeyTranslator::emit(std::uint8_t code, int count) {
  for (int i = 0; i < count; ++i) out_.push_back(code);
}

}  // namespace webtally
