#include "editor/key_reader.h"

#include "base/text_utils.h"
#include "terminal/scan_codes.h"

namespace webtally {
namespace {

constexpr std::uint8_t kDelete = 127;

// Sets the flag of a scan code; false when the key has none.
bool flagScanCode(std::uint8_t scan, KeyFlags& flags) {
  switch (scan) {
    case scan_code::up: flags.arrowUp = true; return true;
    case scan_code::down: flags.arrowDown = true; return true;
    case scan_code::left: flags.arrowLeft = true; return true;
    case scan_code::right: flags.arrowRight = true; return true;
    case scan_code::del: flags.deleteKey = true; return true;
    case scan_code::home: flags.homeKey = true; return true;
    case scan_code::end: flags.endKey = true; return true;
    default: return false;
  }
}

}  // namespace

std::uint8_t upperCaseKey(std::uint8_t c) { return static_cast<std::uint8_t>(upperCaseChar(static_cast<char>(c))); }

std::uint8_t readKey(Keyboard& keyboard, KeyFlags& flags) {
  flags = KeyFlags{};
  for (;;) {
    std::uint8_t c = keyboard.readCode();
    if (c == 0) {
      c = keyboard.readCode();
      // A scan code of its own would come back as a letter or sign ("R" for
      // Insert, ";" for F1) and be taken as typed; such keys mean nothing
      // to the editor, so they are passed over.
      if (!flagScanCode(c, flags)) continue;
      return c;
    }
    if (c == kDelete) {
      flags.deleteKey = true;
      return 0;
    }
    return c;
  }
}

}  // namespace webtally
