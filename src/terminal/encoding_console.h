#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "terminal/console.h"

namespace webtally {

// Turns console output into the bytes for a UTF-8 terminal, collected in
// memory until taken.
//
// Characters are code page 437 and are sent as UTF-8, except that 13, 10,
// 8 and 7 are sent as the control bytes CR, LF, BS and BEL and 0 is dropped;
// putGlyph sends those as their glyphs too (0 as a blank), so no byte it is
// given ever reaches the terminal as a control byte.
// A line end is sent as LF. With colour on, a colour sequence goes out
// before a character whose attribute differs from the one last sent; the
// terminal is assumed to start with an unknown foreground but background 0
// and blink off. With colour off no sequence is ever produced.
class EncodingConsole : public Console {
 public:
  explicit EncodingConsole(bool colour);

  void putChar(std::uint8_t c) override;
  void putGlyph(std::uint8_t c) override;
  void putUnicode(char32_t cp) override;
  void lineEnd() override;
  void setForeground(std::uint8_t v) override;
  void setBackground(std::uint8_t v) override;
  TextAttribute attribute() const override;

  // Adds the reset sequence when any colour sequence has gone out since the
  // start or the previous finish; afterwards the terminal counts as being in
  // its starting state again. The console's own attribute is kept.
  void finish() override;
  // The terminal was written to by someone else and reset: the next
  // character sends its colours, and finish() still resets when this
  // console has sent any.
  void forgetShownColours() override;
  // The bytes built so far; the buffer is left empty.
  std::string takeBytes();
  // How many bytes are waiting to be taken.
  std::size_t pendingBytes() const;

 private:
  void sendAttributeIfChanged();
  void resetTerminalState();

  bool colour_;
  TextAttribute attr_;
  // What the terminal shows; its foreground means nothing until
  // foregroundSent_ is set.
  TextAttribute sent_;
  bool foregroundSent_ = false;
  bool sequenceSent_ = false;
  std::string bytes_;
};

}  // namespace webtally
