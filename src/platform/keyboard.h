#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <utility>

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
// termination signal or the terminal going away. `status` is the exit
// status a shell expects for it (128 + signal number), `cause` what
// happened ("Ctrl-C", "the terminal closing"); whoever reads the keyboard
// says what the interruption means for its work.
class KeyboardInterrupted : public std::exception {
 public:
  KeyboardInterrupted(int status, std::string cause) : status_(status), cause_(std::move(cause)) {}

  int status() const noexcept { return status_; }
  const std::string& cause() const noexcept { return cause_; }
  const char* what() const noexcept override { return cause_.c_str(); }

 private:
  int status_;
  std::string cause_;
};

}  // namespace webtally
