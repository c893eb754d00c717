#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/keyboard.h"
#include "terminal/screen.h"

namespace webtally {

// The terminal a session needs, and the rows of the model it shows: the
// PC screen's 80 columns and its rows but the 25th, which the settings
// editor leaves empty, so that it fits the 80x24 most terminals open with.
inline constexpr int kFullScreenColumns = 80;
inline constexpr int kFullScreenRows = 24;

// The terminal taken over by a full-screen program while the object lives:
// the screen model it was opened with is shown (only what changed, in one
// write) each time a key is awaited, and keys come in PC keyboard codes.
// Destroying the session gives the terminal back as it was.
class FullScreenSession : public Keyboard {};

// Where a full-screen session can be opened.
class FullScreenTerminal {
 public:
  virtual ~FullScreenTerminal() = default;
  // Why no full-screen session can run here (no terminal, too small), or
  // nothing when one can.
  virtual std::optional<std::string> unavailableReason() = 0;
  // Takes the terminal over to show `model`, which must outlive the
  // session.
  virtual std::unique_ptr<FullScreenSession> open(const Screen& model) = 0;
};

}  // namespace webtally
