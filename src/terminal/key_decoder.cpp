#include "terminal/key_decoder.h"

#include <cstddef>

#include "base/cp437.h"
#include "terminal/scan_codes.h"

namespace webtally {
namespace {

// Longest run of CSI parameter and intermediate bytes kept. Every key this
// decoder knows needs a handful; anything longer is no key.
constexpr std::size_t kMaxCollected = 64;

// Beyond this a parameter's value no longer matters (no key has a number
// that large), and stopping here keeps a long run of digits from overflowing.
constexpr int kMaxParameter = 10000;

// Bytes that no escape sequence contains: the C0 controls (ESC among them),
// DEL and everything above ASCII. One of these inside a sequence means the
// sequence was cut short, and the byte is most likely the next key.
bool endsSequence(std::uint8_t byte) { return byte < 0x20 || byte >= key::del; }

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The scan code of "ESC [ n ~" (the VT220 editing and function keys), or 0
// when n is no key.
std::uint8_t tildeKey(int n) {
  switch (n) {
    case 1:
    case 7:
      return scan_code::home;
    case 2:
      return scan_code::insert;
    case 3:
      return scan_code::del;
    case 4:
    case 8:
      return scan_code::end;
    case 5:
      return scan_code::pageUp;
    case 6:
      return scan_code::pageDown;
    default:
      break;
  }
  // 16 is skipped in the VT220 numbering, so F6..F10 follow on from 17.
  if (n >= 11 && n <= 15) return static_cast<std::uint8_t>(scan_code::f1 + (n - 11));
  if (n >= 17 && n <= 21) return static_cast<std::uint8_t>(scan_code::f6 + (n - 17));
  return 0;
}

// The scan code of a cursor key final byte shared by the CSI and SS3 forms
// ("ESC [ A", "ESC O A"), or 0 when the byte is none of them.
std::uint8_t cursorKey(std::uint8_t finalByte) {
  switch (finalByte) {
    case 'A':
      return scan_code::up;
    case 'B':
      return scan_code::down;
    case 'C':
      return scan_code::right;
    case 'D':
      return scan_code::left;
    case 'H':
      return scan_code::home;
    case 'F':
      return scan_code::end;
    default:
      return 0;
  }
}

}  // namespace

void KeyDecoder::feed(std::uint8_t byte) {
  // Telnet clients and some terminals send CR LF for one press of Enter;
  // taken as two Enters it would open a field and close it again at once.
  const bool secondHalfOfEnter = carriageReturnJustSeen_ && byte == key::lineFeed;
  carriageReturnJustSeen_ = false;
  if (secondHalfOfEnter) return;
  switch (state_) {
    case State::ground:
      ground(byte);
      break;
    case State::escape:
      escape(byte);
      break;
    case State::csi:
      csi(byte);
      break;
    case State::ss3:
      ss3(byte);
      break;
    case State::linuxFunction:
      linuxFunction(byte);
      break;
    case State::utf8:
      utf8(byte);
      break;
  }
}

void KeyDecoder::timeout() {
  // Nothing more came after a lone ESC, so the user pressed Esc. Anything
  // longer that stopped half way is no key the user meant: drop it.
  if (state_ == State::escape) emit(key::esc);
  reset();
}

std::optional<int> KeyDecoder::pendingWaitMs() const {
  switch (state_) {
    case State::ground:
      return std::nullopt;
    case State::escape:
      return kEscapeWaitMs;
    default:
      return kSequenceWaitMs;
  }
}

std::optional<std::uint8_t> KeyDecoder::next() {
  if (out_.empty()) return std::nullopt;
  const std::uint8_t code = out_.front();
  out_.pop_front();
  return code;
}

void KeyDecoder::ground(std::uint8_t byte) {
  if (byte < 0x80) {
    switch (byte) {
      case key::esc:
        state_ = State::escape;
        return;
      case key::nul:
        // 0 is how an extended key begins; a NUL from the terminal (some
        // send CR NUL for Enter) must not pass for one.
        return;
      case key::ctrlC:
        interrupt_ = true;
        return;
      case key::backspace:
      case key::del:
        // Terminals send either for the Backspace key; DOS knows only 8.
        emit(key::backspace);
        return;
      case key::lineFeed:
        emit(key::enter);
        return;
      case key::enter:
        emit(key::enter);
        carriageReturnJustSeen_ = true;
        return;
      default:
        emit(byte);
        return;
    }
  }
  // The lead byte of a UTF-8 character fixes its length and the smallest
  // value that length may carry (anything smaller is an overlong form).
  // 0xC0 and 0xC1 can only start overlong forms, 0xF5 and up only values
  // beyond U+10FFFF, and 0x80..0xBF continue a character that never began.
  if (byte >= 0xC2 && byte <= 0xDF) {
    startUtf8(1, byte & 0x1F, 0x80);
  } else if (byte >= 0xE0 && byte <= 0xEF) {
    startUtf8(2, byte & 0x0F, 0x800);
  } else if (byte >= 0xF0 && byte <= 0xF4) {
    startUtf8(3, byte & 0x07, 0x10000);
  }
}

void KeyDecoder::escape(std::uint8_t byte) {
  if (byte == '[') {
    state_ = State::csi;
  } else if (byte == 'O') {
    state_ = State::ss3;
  } else if (byte == key::esc) {
    // The first ESC had nothing after it but another ESC: it was the Esc
    // key, and the second may yet begin a sequence.
    emit(key::esc);
  } else if (endsSequence(byte)) {
    // Terminals pair ESC with printable characters for Alt, not with
    // controls; a control here is far more likely a key typed right after
    // Esc and sent in the same read. Keep both.
    emit(key::esc);
    restartWith(byte);
  } else {
    // ESC and a printable character is Alt with that key, which DOS
    // programs never see as a character: drop the pair.
    reset();
  }
}

void KeyDecoder::csi(std::uint8_t byte) {
  if (endsSequence(byte)) {
    restartWith(byte);
    return;
  }
  if (byte == '[' && collected_.empty() && !tooLong_) {
    // The Linux console sends F1..F5 as "ESC [ [ A".."ESC [ [ E".
    state_ = State::linuxFunction;
    return;
  }
  if (byte < 0x40) {
    // A parameter (0x30..0x3F) or intermediate (0x20..0x2F) byte.
    if (collected_.size() < kMaxCollected) {
      collected_.push_back(static_cast<char>(byte));
    } else {
      // Stop collecting but stay in the sequence until its final byte.
      // Going back to ground here would spill the rest of the parameters
      // and the final byte as typed keys; staying costs nothing, since a
      // control byte, ESC or timeout() still ends the sequence at once.
      tooLong_ = true;
    }
    return;
  }
  // 0x40..0x7E: the final byte ends the sequence.
  if (!tooLong_) finishCsi(byte);
  reset();
}

void KeyDecoder::ss3(std::uint8_t byte) {
  if (endsSequence(byte)) {
    restartWith(byte);
    return;
  }
  if (const std::uint8_t scan = cursorKey(byte)) {
    emitExtended(scan);
  } else if (byte >= 'P' && byte <= 'S') {
    emitExtended(static_cast<std::uint8_t>(scan_code::f1 + (byte - 'P')));
  }
  reset();
}

void KeyDecoder::linuxFunction(std::uint8_t byte) {
  if (endsSequence(byte)) {
    restartWith(byte);
    return;
  }
  if (byte >= 'A' && byte <= 'E') emitExtended(static_cast<std::uint8_t>(scan_code::f1 + (byte - 'A')));
  reset();
}

void KeyDecoder::utf8(std::uint8_t byte) {
  if ((byte & 0xC0) != 0x80) {
    // The character was cut short; the byte starts whatever comes next.
    restartWith(byte);
    return;
  }
  codePoint_ = (codePoint_ << 6) | (byte & 0x3F);
  if (--utf8Remaining_ > 0) return;
  const char32_t cp = codePoint_;
  const bool valid = cp >= utf8Minimum_ && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
  reset();
  if (!valid) return;
  // Code page 437 shows glyphs for 0..31 and 127 too, but as key codes
  // those are control keys ("extended key follows", Ctrl+Y, Delete), so a
  // typed arrow glyph must not act as one of them.
  const std::optional<std::uint8_t> code = unicodeToCp437(cp);
  if (code && *code >= 32 && *code != key::del) emit(*code);
}

void KeyDecoder::startUtf8(int remaining, char32_t bits, char32_t minimum) {
  state_ = State::utf8;
  utf8Remaining_ = remaining;
  codePoint_ = bits;
  utf8Minimum_ = minimum;
}

void KeyDecoder::finishCsi(std::uint8_t finalByte) {
  // The known keys carry only numbers and semicolons ("1;5" for Ctrl and
  // so on). Private forms ("?", "<", ">" and intermediates) are replies and
  // mouse reports, not keys.
  int first = 0;
  bool firstGiven = false;
  bool inFirst = true;
  for (const char c : collected_) {
    if (c == ';') {
      inFirst = false;
    } else if (!isDigit(c)) {
      return;
    } else if (inFirst) {
      firstGiven = true;
      if (first < kMaxParameter) first = first * 10 + (c - '0');
    }
  }
  if (finalByte == '~') {
    // Only the key number matters; a modifier after ";" is ignored.
    const std::uint8_t scan = firstGiven ? tildeKey(first) : 0;
    if (scan != 0) emitExtended(scan);
    return;
  }
  // With modifiers ("ESC [ 1 ; 5 A") the plain key is reported: DOS has no
  // codes for most modified cursor keys, and the plain one does what the
  // user most likely wants.
  if (const std::uint8_t scan = cursorKey(finalByte)) emitExtended(scan);
}

void KeyDecoder::emitExtended(std::uint8_t scan) {
  emit(key::nul);
  emit(scan);
}

void KeyDecoder::emit(std::uint8_t code) { out_.push_back(code); }

void KeyDecoder::reset() {
  state_ = State::ground;
  collected_.clear();
  tooLong_ = false;
  codePoint_ = 0;
  utf8Remaining_ = 0;
  utf8Minimum_ = 0;
}

void KeyDecoder::restartWith(std::uint8_t byte) {
  reset();
  ground(byte);
}

}  // namespace webtally
