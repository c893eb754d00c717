#pragma once

#include "bbsdata/settings_record.h"

namespace webtally {

struct EditorContext;
struct RunContext;

// Shows the ten settings as a lightbar menu, lets the user edit them in
// place, and asks on leaving whether to save. Edits go into `settings` as
// each one ends. Returns true for a save: the three directories then end in
// a backslash.
bool editSettings(EditorContext& ed, SettingsRecord& settings);

// The "config" command: runs the editor full-screen on the loaded settings,
// writes "webtally.cfg" on Yes, and ends the run (it never returns). Needs a
// terminal of at least 80 by 25; without one it ends with a fatal error
// before anything is drawn.
[[noreturn]] void runSettingsEditor(RunContext& ctx);

}  // namespace webtally
