#include "run/config_command.h"

#include <memory>
#include <optional>
#include <string>

#include "colour/colour_writer.h"
#include "colour/path_hint.h"
#include "editor/editor_context.h"
#include "editor/settings_editor.h"
#include "platform/process.h"
#include "run/settings_file.h"
#include "terminal/screen.h"

namespace webtally {

RunEnd runConfigCommand(RunContext& ctx) {
  if (const auto reason = ctx.fullScreen.unavailableReason()) {
    return RunEnd::of(Failure{.problem = {ConsoleText(*reason)}});
  }
  bool save = false;
  {
    Screen screen;
    std::unique_ptr<FullScreenSession> session = ctx.fullScreen.open(screen);
    EditorContext ed(screen, *session);
    // An interruption (KeyboardInterrupted) leaves through here: unwinding
    // gives the session back, restoring the terminal, before the exit is
    // reported, and the settings file is not touched.
    save = editSettings(ed, ctx.settings);
    // The screen is cleared on the editor's own screen, which the session
    // then gives up; what follows shows on the terminal's normal screen.
    screen.clear();
  }
  if (save) {
    // Once webtally.cfg is replaced, the save is what happened, and it is
    // said whatever signal comes after.
    settleOnNextReplace();
    const std::optional<std::string> lost = saveSettings(ctx.fs, ctx.settings);
    writeColoured(ctx.console, "`%settings saved.`7 ", 1);
    if (lost) warnOfOwnershipLost(ctx.problemConsole(), kSettingsFileName, *lost);
  } else {
    // Said as plainly as a save: a No leaves no doubt whether it took.
    writeColoured(ctx.console, "`%settings not saved.`7 ", 1);
  }
  writeColoured(ctx.console, "`7 ", 0);
  return {};
}

}  // namespace webtally
