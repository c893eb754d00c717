#pragma once

#include <cstdint>
#include <deque>
#include <optional>

namespace webtally {

// One key event as a Windows console reports it (the fields of its key
// input record), kept free of the system's headers so that the translation
// below is plain code that runs and is tested everywhere.
struct ConsoleKeyEvent {
  bool keyDown = true;
  // How many times the key repeated while held; 0 is taken as 1.
  std::uint16_t repeatCount = 1;
  std::uint16_t virtualKeyCode = 0;
  std::uint16_t virtualScanCode = 0;
  // The UTF-16 unit the key typed, 0 for none.
  char16_t unicodeChar = 0;
  // The console_key_state bits below.
  std::uint32_t controlKeyState = 0;
};

// The bits of ConsoleKeyEvent::controlKeyState, as Windows defines them.
namespace console_key_state {
inline constexpr std::uint32_t rightAlt = 0x0001;
inline constexpr std::uint32_t leftAlt = 0x0002;
inline constexpr std::uint32_t rightCtrl = 0x0004;
inline constexpr std::uint32_t leftCtrl = 0x0008;
inline constexpr std::uint32_t shift = 0x0010;
inline constexpr std::uint32_t numLock = 0x0020;
inline constexpr std::uint32_t scrollLock = 0x0040;
inline constexpr std::uint32_t capsLock = 0x0080;
// A key of the grey block or the numeric keypad's Enter and "/", as
// opposed to the keypad key at the same scan code.
inline constexpr std::uint32_t enhancedKey = 0x0100;
}  // namespace console_key_state

// Turns Windows console key events into the key codes of a PC keyboard, the
// same codes KeyDecoder gives for a terminal's bytes: an ordinary key is one
// code page 437 character, an extended key is the code 0 followed by its
// scan code (terminal/scan_codes.h).
//  - arrows, Home, End, Insert, Delete, Page Up/Down and F1..F10 become 0
//    and the scan code, with or without Shift, Ctrl or Alt, from the grey
//    block and from the keypad with Num Lock off;
//  - a typed character becomes its code page 437 byte, or nothing when code
//    page 437 has none or shows it at a control code; Backspace and
//    Ctrl+Backspace are 8, Enter and Ctrl+Enter 13, Esc 27, Tab 9, and the
//    other control characters (Ctrl+letter) pass as they are;
//  - a character typed with Alt (and no Ctrl) is dropped, as KeyDecoder
//    drops Alt with a key; AltGr, which Windows reports as Ctrl+Alt, types
//    its character;
//  - a key held down gives its code once per repeat;
//  - a character of two UTF-16 units comes as two events and is joined;
//    a lone half is dropped without taking the next key with it;
//  - the character typed by Alt and keypad digits comes with the release of
//    Alt, and the keypad keys pressed for it are no arrows;
//  - key releases, lone modifiers and keys with no code (F11, F12, the
//    Windows keys...) give nothing.
// Ctrl-C is not a key: it sets interruptRequested().
class ConsoleKeyTranslator {
 public:
  void feed(const ConsoleKeyEvent& event);

  // The next key code, if there is one.
  std::optional<std::uint8_t> next();
  // Whether Ctrl-C has been received.
  bool interruptRequested() const { return interrupt_; }

 private:
  void character(char32_t cp, int count);
  void emit(std::uint8_t code, int count);

  std::deque<std::uint8_t> out_;
  // The first half of a character of two UTF-16 units, 0 for none.
  char16_t highSurrogate_ = 0;
  bool interrupt_ = false;
};

}  // namespace webtally
