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

}  // namespace webtally
