#pragma once

#include <algorithm>
#include <cstdint>
#include <string>

#include "bbsdata/bbs_layouts.h"
#include "bbsdata/settings_record.h"
#include "bbsdata/system_record.h"
#include "datetime/board_zone.h"
#include "datetime/date_text.h"
#include "datetime/time_zone.h"
#include "pages/page_input.h"
#include "platform/clock.h"
#include "platform/environment.h"
#include "platform/file_system.h"
#include "support/renegade_files.h"
#include "terminal/console.h"

namespace webtally {

// For tests of the page builders: the services and records of a run, whose
// bytes a test sets at offsets of its own, and the page input made of them.
struct PageRun {
  Console& console;
  FileSystem& fs;
  const Environment& env;
  const Clock& clock;
  SettingsRecord settings;
  SystemRecord system;
  std::string templatePath;
  const BbsLayouts* layouts = &y2kLayouts();
  RowSharing rowSharing = {};

  PageInput input() const {
    return PageInput{.console = console,
                     .fs = fs,
                     .settings = settings,
                     .system = system,
                     .layouts = layouts,
                     .today = todayText(clock.today()),
                     .zoneOffsetHours = zoneOffsetHours(env),
                     .boardZone = boardZoneOf(env, clock),
                     .templatePath = templatePath,
                     .rowSharing = rowSharing};
  }
};

// The settings of the page tests' board under C:\RG\: pages into
// C:\RG\WWW\ from the templates in C:\RG\TPL\ (no Renegade directory:
// the tests give the system record), ten last callers and `days` days of
// history listed.
inline SettingsRecord rgBoardSettings(std::int16_t days) {
  const std::string bytes = renegade_files::bytesOf({.renegadePath = "",
                                                     .outputPath = "C:\\RG\\WWW\\",
                                                     .templatePath = "C:\\RG\\TPL\\",
                                                     .lastCallersLength = 10,
                                                     .historyDays = days,
                                                     .userPrefix = "USERS",
                                                     .bbsListPrefix = "BBSLIST",
                                                     .lastCallersPrefix = "LASTCALL",
                                                     .nodeListPrefix = "NODES",
                                                     .historyPrefix = "HIST"});
  SettingsRecord settings;
  std::copy(bytes.begin(), bytes.end(), settings.bytes().begin());
  return settings;
}

}  // namespace webtally
