#pragma once

#include <cstdint>
#include <string>

#include "base/process_exit.h"

namespace webtally {

// Key input in the codes of a PC keyboard.
class Keyboard {
 public:
  virtual ~Keyboard() = default;
  // Waits for the next key code: a code page 437 character, or 0 when an
  // extended key was pressed, in which case the next call gives its scan
  // code. Throws KeyboardInterrupted when the user or the system asks the
  // program to stop.
  virtual std::uint8_t readCode() = 0;
};

// The session was interrupted while waiting for a key: Ctrl-C, a
// termination signal or the terminal going away. It ends the run like every
// other end, with the exit status a shell expects for it (`status`, 128 +
// signal number) and, in light red, "settings editor stopped by CAUSE;
// nothing saved." The keyboard is read only by the settings editor, which
// saves after its last key, so an interrupted run has saved nothing.
class KeyboardInterrupted : public ProcessExit {
 public:
  KeyboardInterrupted(int status, const std::string& cause)
      : ProcessExit(status, "`@settings editor stopped by " + cause + "; nothing saved.`7 ", 1, Style::coloured) {}
};

}  // namespace webtally
