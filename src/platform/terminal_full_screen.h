#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/full_screen.h"
#include "platform/terminal_console.h"

namespace webtally {

// Full-screen sessions on the terminal of standard input and output (on
// Windows, the console).
//
// A session switches the terminal to its alternate screen and raw input and
// shows the model with an underline cursor; keys come in PC keyboard codes,
// decoded from what the terminal sends or translated from the console's key
// events. Ctrl-C, which raw input delivers as a key, ends the wait for a key
// with KeyboardInterrupted, and so do the system's requests to stop: on
// POSIX systems SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1 and SIGALRM, on
// Windows Ctrl-Break (like SIGINT) and the console being closed, the user
// logging off or the system shutting down (like SIGHUP). Nothing is saved
// then. A resize redraws the whole screen. On
// POSIX systems SIGTSTP gives the terminal back as it was and stops the
// process; SIGCONT, after that stop or any other, takes the terminal again
// and redraws the whole screen. Ending the session, however it ends,
// restores the terminal's modes, the normal screen, the cursor and the
// colours, and the signal or console control handling from before.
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
