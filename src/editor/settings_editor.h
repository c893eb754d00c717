#pragma once

#include "bbsdata/settings_record.h"

namespace webtally {

struct EditorContext;

// Shows the ten settings as a lightbar menu, lets the user edit them in
// place, and asks on leaving whether to save (Esc there goes back to the
// menu; the question starts on Yes each time). Edits go into `settings` as
// each one ends; a text too long for its field is cut between characters. Returns true for a save: the three
// directories then end in a backslash. An interruption of the session (KeyboardInterrupted) ends the run with its
// status and, in light red, "settings editor stopped by CAUSE; nothing saved.".
bool editSettings(EditorContext& ed, SettingsRecord& settings);

}  // namespace webtally
