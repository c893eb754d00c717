#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>

namespace webtally {

// Turns the bytes a terminal sends for keys into the key codes of a PC
// keyboard: an ordinary key is one code page 437 character, an extended key
// is the code 0 followed by its scan code (terminal/scan_codes.h).
//
// Pure and fed byte by byte, so that a sequence split over several reads
// decodes the same as one read at once:
//  - arrows, Home, End, Insert, Delete, Page Up/Down and F1..F10 in their
//    CSI ("ESC [ A", "ESC [ 1 ~", "ESC [ 1 ; 5 A"), SS3 ("ESC O A") and
//    Linux console ("ESC [ [ A") forms become 0 and the scan code;
//  - 127 and 8 (the two erase characters) become 8, 10 and 13 become 13,
//    and CR LF is one Enter;
//  - UTF-8 becomes the code page 437 byte of the character, or nothing
//    when code page 437 has no such character or shows it at a control
//    code (the arrow glyph at 25 must not act as Ctrl+Y);
//  - any other sequence is read to its final byte and dropped whole;
//  - a lone ESC stays pending until more bytes come or the caller reports
//    that its short wait has run out (timeout()).
// Ctrl-C (3) is not a key: it sets interruptRequested().
class KeyDecoder {
 public:
  // Milliseconds to wait for the rest of a lone ESC before it counts as
  // the Esc key.
  static constexpr int kEscapeWaitMs = 50;
  // Milliseconds to wait for the rest of a sequence that has begun (ESC
  // and at least one more byte) before it is dropped.
  static constexpr int kSequenceWaitMs = 1000;

  void feed(std::uint8_t byte);
  // The wait for more bytes ran out: a lone ESC becomes the Esc key (27);
  // a longer unfinished sequence or UTF-8 character is dropped.
  void timeout();

  // How long the caller should wait for more bytes before calling
  // timeout(); nothing when no sequence is unfinished.
  std::optional<int> pendingWaitMs() const;

  // The next decoded key code, if there is one.
  std::optional<std::uint8_t> next();
  // Whether Ctrl-C has been received.
  bool interruptRequested() const { return interrupt_; }

 private:
  enum class State { ground, escape, csi, ss3, linuxFunction, utf8 };

  void ground(std::uint8_t byte);
  void escape(std::uint8_t byte);
  void csi(std::uint8_t byte);
  void ss3(std::uint8_t byte);
  void linuxFunction(std::uint8_t byte);
  void utf8(std::uint8_t byte);
  void startUtf8(int remaining, char32_t bits, char32_t minimum);
  void finishCsi(std::uint8_t finalByte);
  void emitExtended(std::uint8_t scan);
  void emit(std::uint8_t code);
  void reset();
  void restartWith(std::uint8_t byte);

  State state_ = State::ground;
  std::string collected_;  // parameter and intermediate bytes of a CSI
  bool tooLong_ = false;   // the CSI outgrew collected_; dropped at its final byte
  char32_t codePoint_ = 0;
  int utf8Remaining_ = 0;
  char32_t utf8Minimum_ = 0;
  std::deque<std::uint8_t> out_;
  bool interrupt_ = false;
  bool carriageReturnJustSeen_ = false;
};

}  // namespace webtally
