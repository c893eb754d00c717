/*
 * Builds Windows console key events by hand, feeds them to a ConsoleKeyTranslator and compares the
 * key codes it queues, together with its Ctrl-C flag. Small helpers make single presses and
 * releases, and the + operators join them into the stream a console would deliver. As the events
 * are plain structs, no console is needed to run this. One table holds the cases, and each gets a
 * new translator.
 */
#include "terminal/console_key_event.h"

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "terminal/scan_codes.h"

namespace webtally {
namespace {

using Codes = std::vector<std::uint8_t>;
using Events = std::vector<ConsoleKeyEvent>;
namespace S = console_key_state;

// The two codes of an extended key, in the order feed queues them. The braces matter: with
// parentheses the vector would take 0 as its length and be empty.
Codes ext(std::uint8_t scan) { return {0, scan}; }

// The left operand is taken by value and returned, so a chain of + grows one list in reading order
// and leaves named constants unchanged.
Codes operator+(Codes a, const Codes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// A key press as Windows reports it: virtual-key code, scan code, the
// UTF-16 unit typed and the state of the modifiers.
ConsoleKeyEvent down(std::uint16_t vk, std::uint16_t scan, char16_t unit, std::uint32_t state = 0) {
  // Filled by position, so the order must match the fields of ConsoleKeyEvent. The scan code
  // completes the record, but the translator goes by the virtual-key code and does not read it.
  return ConsoleKeyEvent{true, 1, vk, scan, unit, state};
}
// A release yields a code in one case, that of the Alt key carrying a character; other releases
// are fed to show that they add nothing.
ConsoleKeyEvent up(std::uint16_t vk, std::uint16_t scan, char16_t unit, std::uint32_t state = 0) {
  return ConsoleKeyEvent{false, 1, vk, scan, unit, state};
}
// Changes a copy, so the event passed in can be reused.
ConsoleKeyEvent repeated(ConsoleKeyEvent event, std::uint16_t count) {
  event.repeatCount = count;
  return event;
}

// Both halves of a press, as a console delivers them.
Events press(std::uint16_t vk, std::uint16_t scan, char16_t unit, std::uint32_t state = 0) {
  // The release carries the same character as the press, so a translator that also read releases
  // would give 'a' twice for kLetterA.
  return {down(vk, scan, unit, state), up(vk, scan, unit, state)};
}

// A bare braced list cannot be an operand of +, which is why the cases spell out Events{...}
// around single events.
Events operator+(Events a, const Events& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Recorded events of common keys (US layout unless said otherwise).
const auto kLetterA = press(0x41, 0x1E, u'a');
// Feeding this does not make later keys count as typed with Alt: the translator looks at the state
// bits of each event, so the keys that follow must carry leftAlt themselves.
const ConsoleKeyEvent kAltDown = down(0x12, 0x38, 0, S::leftAlt);
// AltGr is reported as left Ctrl followed by right Alt.
const Events kAltGrDown = {down(0x11, 0x1D, 0, S::leftCtrl),
                           down(0x12, 0x38, 0, S::leftCtrl | S::rightAlt | S::enhancedKey)};
// State of a key typed while AltGr is held. The Ctrl bit is what saves the character, since feed
// drops those with Alt and no Ctrl.
constexpr std::uint32_t kAltGr = S::leftCtrl | S::rightAlt;

TEST(ConsoleKeyTranslatorTest, TranslatesRecordedEvents) {
  namespace K = scan_code;
  struct Case {
    const char* name;
    Events events;
    Codes codes;
    // Defaults to false, so the cases without Ctrl-C also check that the flag stays unset.
    bool interrupt = false;
  };
  // Many cases end in kLetterA to prove that a dropped key leaves nothing behind to spoil the
  // next. The emoji halves D83D and DE00 join to 10000 + F400 + 200 = 1F600 (hex), which has no
  // code page 437 byte; the release between them must not discard the waiting half. With Num Lock
  // off, keypad 1 3 0 arrives as End, Page Down and Insert without the enhanced bit, so those are
  // swallowed and the release of Alt brings the single code 0x82, which is 130.
  const std::vector<Case> cases = {
      // Characters.
      {"a letter", kLetterA, {'a'}},
      {"Shift and a letter",
       {down(0x10, 0x2A, 0, S::shift), down(0x41, 0x1E, u'A', S::shift), up(0x41, 0x1E, u'A', S::shift),
        up(0x10, 0x2A, 0)},
       {'A'}},
      {"Caps Lock alone", press(0x14, 0x3A, 0, S::capsLock), {}},
      {"a keypad digit with Num Lock on", press(0x64, 0x4B, u'4', S::numLock), {'4'}},
      {"a German umlaut", press(0xDE, 0x28, u'\u00E4'), {0x84}},
      {"a French e acute", press(0x32, 0x03, u'\u00E9'), {0x82}},
      {"a character code page 437 lacks (euro sign)", press(0x45, 0x12, u'\u20AC', kAltGr) + kLetterA, {'a'}},
      {"a glyph code page 437 shows at a control code", press(0xE7, 0, u'\u263A') + kLetterA, {'a'}},

      // Control keys.
      {"Enter", press(0x0D, 0x1C, u'\r'), {13}},
      {"keypad Enter", press(0x0D, 0x1C, u'\r', S::enhancedKey), {13}},
      {"Ctrl+Enter", press(0x0D, 0x1C, u'\n', S::leftCtrl), {13}},
      {"Backspace", press(0x08, 0x0E, u'\b'), {8}},
      {"Ctrl+Backspace", press(0x08, 0x0E, 0x7F, S::leftCtrl), {8}},
      {"Esc", press(0x1B, 0x01, 0x1B), {27}},
      {"Esc without its character, as Wine's console reports it", press(0x1B, 0x01, 0), {27}},
      {"Tab", press(0x09, 0x0F, u'\t'), {9}},
      {"Shift+Tab", press(0x09, 0x0F, u'\t', S::shift), {}},
      {"Ctrl+A and Ctrl+Y",
       press(0x41, 0x1E, 1, S::leftCtrl) + press(0x59, 0x15, 25, S::rightCtrl | S::enhancedKey),
       {1, 25}},
      {"Ctrl+2 types NUL, which is no key", press(0x32, 0x03, 0, S::leftCtrl), {}},

      // Extended keys.
      {"grey arrows",
       press(0x25, 0x4B, 0, S::enhancedKey) + press(0x26, 0x48, 0, S::enhancedKey) +
           press(0x27, 0x4D, 0, S::enhancedKey) + press(0x28, 0x50, 0, S::enhancedKey),
       ext(K::left) + ext(K::up) + ext(K::right) + ext(K::down)},
      {"grey editing keys",
       press(0x24, 0x47, 0, S::enhancedKey) + press(0x23, 0x4F, 0, S::enhancedKey) +
           press(0x21, 0x49, 0, S::enhancedKey) + press(0x22, 0x51, 0, S::enhancedKey) +
           press(0x2D, 0x52, 0, S::enhancedKey) + press(0x2E, 0x53, 0, S::enhancedKey),
       ext(K::home) + ext(K::end) + ext(K::pageUp) + ext(K::pageDown) + ext(K::insert) + ext(K::del)},
      {"keypad with Num Lock off",
       press(0x25, 0x4B, 0) + press(0x24, 0x47, 0) + press(0x2E, 0x53, 0) + press(0x0C, 0x4C, 0),
       ext(K::left) + ext(K::home) + ext(K::del)},
      {"F1, F5 and F10", press(0x70, 0x3B, 0) + press(0x74, 0x3F, 0) + press(0x79, 0x44, 0),
       ext(K::f1) + ext(K::f5) + ext(K::f10)},
      {"F11, F12 and the Windows key have no code",
       press(0x7A, 0x57, 0) + press(0x7B, 0x58, 0) + press(0x5B, 0x5B, 0, S::enhancedKey),
       {}},
      {"modified extended keys are the plain keys",
       press(0x25, 0x4B, 0, S::leftCtrl | S::enhancedKey) + press(0x74, 0x3F, 0, S::shift) +
           press(0x26, 0x48, 0, S::leftAlt | S::enhancedKey),
       ext(K::left) + ext(K::f5) + ext(K::up)},

      // Alt and AltGr.
      {"Alt with a letter is dropped",
       Events{kAltDown} + press(0x58, 0x2D, u'x', S::leftAlt) + Events{up(0x12, 0x38, 0)} + kLetterA,
       {'a'}},
      {"AltGr+Q types @ (German layout)", kAltGrDown + press(0x51, 0x10, u'@', kAltGr), {'@'}},
      {"AltGr+sharp s types a backslash (German layout)", kAltGrDown + press(0xDB, 0x0C, u'\\', kAltGr), {'\\'}},
      {"Alt and keypad 1 3 0 with Num Lock on",
       Events{kAltDown} + press(0x61, 0x4F, 0, S::leftAlt | S::numLock) +
           press(0x63, 0x51, 0, S::leftAlt | S::numLock) + press(0x60, 0x52, 0, S::leftAlt | S::numLock) +
           Events{up(0x12, 0x38, u'\u00E9', S::numLock)},
       {0x82}},
      {"Alt and keypad 1 3 0 with Num Lock off",
       Events{kAltDown} + press(0x23, 0x4F, 0, S::leftAlt) + press(0x22, 0x51, 0, S::leftAlt) +
           press(0x2D, 0x52, 0, S::leftAlt) + Events{up(0x12, 0x38, u'\u00E9')},
       {0x82}},

      // Repeats.
      {"a held letter", {repeated(down(0x58, 0x2D, u'x'), 3)}, {'x', 'x', 'x'}},
      {"a held arrow", {repeated(down(0x27, 0x4D, 0, S::enhancedKey), 2)}, ext(K::right) + ext(K::right)},
      {"a repeat count of 0 is one press", {repeated(down(0x58, 0x2D, u'x'), 0)}, {'x'}},

      // Two-unit characters.
      {"an emoji in two events is dropped whole",
       {down(0xE7, 0, 0xD83D), up(0xE7, 0, 0xD83D), down(0xE7, 0, 0xDE00), up(0xE7, 0, 0xDE00)},
       {}},
      {"an emoji does not take the next key with it",
       Events{down(0xE7, 0, 0xD83D), down(0xE7, 0, 0xDE00)} + kLetterA,
       {'a'}},
      {"a first half without its second", Events{down(0xE7, 0, 0xD83D)} + kLetterA, {'a'}},
      {"a first half before an arrow",
       Events{down(0xE7, 0, 0xD83D)} + press(0x25, 0x4B, 0, S::enhancedKey) + Events{down(0xE7, 0, 0xDE00)},
       ext(K::left)},
      {"a second half without its first", Events{down(0xE7, 0, 0xDE00)} + kLetterA, {'a'}},

      // Ctrl-C.
      {"Ctrl-C", press(0x43, 0x2E, 3, S::leftCtrl), {}, true},
      {"keys before Ctrl-C are kept", kLetterA + press(0x43, 0x2E, 3, S::rightCtrl | S::enhancedKey), {'a'}, true},
      {"C without Ctrl", press(0x43, 0x2E, u'c'), {'c'}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // New for each case, because an unpaired first half waits for the next event and the Ctrl-C
    // flag is never cleared once set.
    ConsoleKeyTranslator translator;
    // The whole stream goes in before a code is taken out; the queue keeps the order, and Ctrl-C
    // does not empty it.
    for (const ConsoleKeyEvent& event : c.events) translator.feed(event);
    // An extended key takes two calls of next(). Its leading 0 does not end the loop below, since
    // the test is whether the optional holds a value, not whether that value is zero.
    Codes codes;
    while (const auto code = translator.next()) codes.push_back(*code);
    // Comparing complete lists also catches surplus codes, which matters for the cases that expect
    // none.
    EXPECT_EQ(codes, c.codes);
    EXPECT_EQ(translator.interruptRequested(), c.interrupt);
  }
}

}  // namespace
}  // namespace webtally
