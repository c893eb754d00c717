#pragma once

#include "platform/environment.h"

namespace webtally {

// Whether console output should carry colour sequences.
//
// CLICOLOR_FORCE set to anything but "" or "0" turns colour on, even when
// NO_COLOR is set and stdout is not a terminal (an empty CLICOLOR_FORCE
// counts as unset, as an empty NO_COLOR does). Otherwise colour is on only
// when stdout is a terminal and NO_COLOR is unset or empty.
bool colourWanted(bool stdoutIsTerminal, const Environment& env);

// Whether the full-screen settings editor draws in colour: unless NO_COLOR
// is set to anything but "". CLICOLOR_FORCE does not apply: it is there to
// colour output that is no terminal, and the editor only ever runs on one,
// where NO_COLOR stands for the user's wish.
bool fullScreenColourWanted(const Environment& env);

}  // namespace webtally
