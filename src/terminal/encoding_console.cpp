#include "terminal/encoding_console.h"

#include <utility>

#include "base/cp437.h"
#include "terminal/sgr.h"

namespace webtally {

EncodingConsole::EncodingConsole(bool colour) : colour_(colour) { resetTerminalState(); }

void EncodingConsole::putChar(std::uint8_t c) {
  // Control characters keep their terminal meaning and carry no colour, so
  // a colour change is only sent when something visible is written.
  switch (c) {
    case 0:
      return;
    case 13:
      bytes_ += '\r';
      return;
    case 10:
      bytes_ += '\n';
      return;
    case 8:
      bytes_ += '\b';
      return;
    case 7:
      bytes_ += '\a';
      return;
    default:
      break;
  }
  putGlyph(c);
}

void EncodingConsole::putGlyph(std::uint8_t c) {
  sendAttributeIfChanged();
  // Every byte, ESC included, becomes its code page 437 glyph, so text from
  // data files can never send a terminal its own control sequences. Byte 0
  // has no glyph of its own; a PC screen shows it as a blank.
  appendUtf8(bytes_, c == 0 ? U' ' : cp437ToUnicode(c));
}

void EncodingConsole::putUnicode(char32_t cp) {
  sendAttributeIfChanged();
  appendUtf8(bytes_, cp);
}

void EncodingConsole::lineEnd() { bytes_ += '\n'; }

void EncodingConsole::setForeground(std::uint8_t v) { applyForeground(attr_, v); }

void EncodingConsole::setBackground(std::uint8_t v) { applyBackground(attr_, v); }

TextAttribute EncodingConsole::attribute() const { return attr_; }

void EncodingConsole::finish() {
  if (sequenceSent_) {
    bytes_ += kSgrReset;
    resetTerminalState();
  }
}

void EncodingConsole::forgetShownColours() {
  sent_ = TextAttribute{};
  foregroundSent_ = false;
}

std::string EncodingConsole::takeBytes() { return std::exchange(bytes_, std::string()); }

std::size_t EncodingConsole::pendingBytes() const { return bytes_.size(); }

void EncodingConsole::sendAttributeIfChanged() {
  if (!colour_) return;
  if (foregroundSent_ && sent_ == attr_) return;
  TextAttribute from = sent_;
  // The terminal's own foreground is unknown, so pretend it differs: the
  // first coloured character always states its foreground, while the
  // background and blink, assumed to be 0 and off, are only sent when they
  // differ. A plain run thus never paints a black background over the
  // terminal's own.
  if (!foregroundSent_) from.foreground = static_cast<std::uint8_t>(attr_.foreground ^ 1);
  const std::string sequence = sgrTransition(from, attr_);
  bytes_ += sequence;
  sent_ = attr_;
  foregroundSent_ = true;
  sequenceSent_ = true;
}

void EncodingConsole::resetTerminalState() {
  // A default attribute has background 0 and blink off, which is what a
  // terminal fresh from a reset shows.
  sent_ = TextAttribute{};
  foregroundSent_ = false;
  sequenceSent_ = false;
}

}  // namespace webtally
