#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "base/console_text.h"
#include "base/process_exit.h"

namespace webtally {

// Ends the run with a message in light red, a grey blank and an empty line,
// and exit status 255.
[[noreturn]] inline void fatalError(const std::string& message) {
  throw ProcessExit(255, "`@" + message + "`7 ", 2, ProcessExit::Style::coloured);
}

// The same with `fileText`, a path or name from outside the program, shown
// literally between `before` and `after`.
[[noreturn]] inline void fatalError(std::string_view before, std::string_view fileText, std::string_view after) {
  ConsoleText message;
  message.coloured("`@").coloured(before).literal(fileText).coloured(after).coloured("`7 ");
  throw ProcessExit(255, std::move(message), 2);
}

// The same followed by a hint line (see ProcessExit::hint).
[[noreturn]] inline void fatalError(std::string_view before, std::string_view fileText, std::string_view after,
                                    ConsoleText hint) {
  ConsoleText message;
  message.coloured("`@").coloured(before).literal(fileText).coloured(after).coloured("`7 ");
  throw ProcessExit(255, std::move(message), 2).withHint(std::move(hint));
}
[[noreturn]] inline void fatalError(const std::string& message, ConsoleText hint) {
  fatalError(message, "", "", std::move(hint));
}

// Ends the run with status 0, leaving the console in light grey.
[[noreturn]] inline void quietExit() { throw ProcessExit(0, "`7 ", 0, ProcessExit::Style::coloured); }

}  // namespace webtally
