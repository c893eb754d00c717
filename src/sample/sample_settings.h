#pragma once

// The webtally.cfg of a new BBS and of the sample.

#include "bbsdata/settings_record.h"

namespace webtally {

// The settings a BBS starts with: no directories yet, each page's default
// prefix (USERS, BBSLIST, LASTCALL, NODELIST, HISTORY), ten last callers
// and thirty days of history listed. Every byte the fields leave is zero.
SettingsRecord startingSettings();

// The sample's own: its directories BBS\, WWW\ and TEMPLATES\, relative to
// the sample's directory.
SettingsRecord sampleSettings();

}  // namespace webtally
