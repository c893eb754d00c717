#pragma once

#include <ostream>
#include <stdexcept>

#include "platform/environment.h"
#include "platform/file_system.h"
#include "setup/setup_arguments.h"

namespace webtally {

// A setup step refused, with the reason ready to be shown after
// "webtally-setup: ".
class SetupError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Writes webtally.cfg in the current directory from `request`; first makes
// the output directory when it is missing (its parent must be there) and,
// when asked, copies the sample templates into the template directory
// (made when missing), each named after the prefix of its page and with
// the links between the pages pointed at the pages' prefixes. An existing webtally.cfg, and existing templates, are
// kept unless `request.force`; a kept webtally.cfg is a SetupError before
// anything is written. One line per step goes to `log`, then which
// Renegade's files the board has, as RENEGADE.DAT's size (or
// WEBTALLY_LAYOUT) tells, and notes
// on directories webtally will not find. A failed file operation throws the
// I/O failure report (ProcessExit).
void writeSetupSettings(FileSystem& fs, const Environment& env, const SettingsRequest& request, std::ostream& log);

}  // namespace webtally
