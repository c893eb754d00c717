#pragma once

#include <cstdint>
#include <string>

#include "terminal/screen.h"

namespace webtally {

// A small ANSI escape interpreter working on the screen model: fed one
// character at a time, it writes ordinary characters and carries out the
// sequences ending in A B C D (cursor moves, no clamping: a move that would
// leave the screen does nothing), H f (position), J m (attributes, with
// ESC[2J clearing), K k (clear to end of line), s u (save and restore the
// position) and the control character 14 (shows the sequence text). Form
// feed clears the screen and tab writes spaces up to the next column that
// is a multiple of 8, also inside a sequence. The cursor is read from and
// moved through the screen.
//
// bold, blink, the foreground colour index and the saved position persist
// from sequence to sequence for the life of the object.
class AnsiInterpreter {
 public:
  explicit AnsiInterpreter(Screen& screen) : screen_(screen) {}

  void putChar(std::uint8_t c);

 private:
  void execute(const std::string& text);
  void applyAttribute(int value);
  void attributeSequence(const std::string& text);

  Screen& screen_;
  bool inSequence_ = false;
  bool justGotEscape_ = false;
  std::string sequenceText_;
  bool bold_ = false;
  bool blink_ = false;
  int foregroundIndex_ = 0;
  int savedColumn_ = 0;
  int savedRow_ = 0;
  bool resetSeen_ = false;
  bool attributeTouched_ = false;
  bool foregroundGiven_ = false;
  bool backgroundGiven_ = false;
};

}  // namespace webtally
