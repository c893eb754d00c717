#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/full_screen.h"
#include "platform/terminal_console.h"

namespace webtally {

// Full-screen sessions on the terminal of standard input and output.
//
// A session switches the terminal to its alternate screen and raw mode and
// shows the model with an underline cursor; keys are decoded from what the
// terminal sends. SIGINT, SIGTERM and SIGHUP (and Ctrl-C, which raw mode
// delivers as a key) end the wait for a key with KeyboardInterrupted; a
// resize redraws the whole screen. SIGTSTP gives the terminal back as it
// was and stops the process; SIGCONT, after that stop or any other, takes
// the terminal again and redraws the whole screen. Ending the session,
// however it ends, restores the mode, the normal screen, the cursor and the
// colours, and the signal handling from before.
class TerminalFullScreen : public FullScreenTerminal {
 public:
  // `lineConsole` is the ordinary console on standard output: what it holds
  // is written before a session takes the terminal over. Sessions draw in
  // colour when `colour`, and in monochrome otherwise (see ScreenRenderer).
  TerminalFullScreen(TerminalConsole& lineConsole, bool colour) : lineConsole_(lineConsole), colour_(colour) {}

  std::optional<std::string> unavailableReason() override;
  std::unique_ptr<FullScreenSession> open(const Screen& model) override;

 private:
  TerminalConsole& lineConsole_;
  bool colour_;
};

}  // namespace webtally
