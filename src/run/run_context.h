#pragma once

#include <memory>
#include <string>

#include "bbsdata/board_directory.h"
#include "bbsdata/settings_record.h"
#include "bbsdata/system_record.h"
#include "platform/clock.h"
#include "platform/environment.h"
#include "platform/file_system.h"
#include "platform/file_watcher.h"
#include "platform/full_screen.h"
#include "terminal/console.h"

namespace webtally {

// The services a run needs from its surroundings.
struct Services {
  Console& console;
  FileSystem& fs;
  const Environment& env;
  const Clock& clock;
  // Where the settings editor takes over the terminal.
  FullScreenTerminal& fullScreen;
  // Where problems are written (standard error); `console` when null.
  Console* problems = nullptr;
  // Makes a directory the process's working one (enterDirectory in
  // platform/process.h), for "-C DIR"; null where none can be entered.
  bool (*enterDirectory)(const std::string& directory) = nullptr;
  // Opens the watcher of `webtally watch` (openFileWatcher in
  // platform/file_watcher.h when null).
  std::unique_ptr<FileWatcher> (*openWatcher)(const WatchRequest& request) = nullptr;

  Console& problemConsole() const { return problems != nullptr ? *problems : console; }
};

// The services a run works through and the records it loads once: passed
// to every part of the program that needs them instead of globals.
struct RunContext : Services {
  SettingsRecord settings;
  SystemRecord system;
  // The template directory all template names are built from.
  std::string workingTemplatePath;
  // The layouts of the board's files, chosen when RENEGADE.DAT is read.
  const BbsLayouts* layouts = &y2kLayouts();
  // Where the system record's directories are on this machine, found once
  // the system record is read.
  BoardDirectories directories = {};
};

}  // namespace webtally
