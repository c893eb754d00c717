#pragma once

#include <string>

#include "bbsdata/bbs_layouts.h"
#include "bbsdata/board_directory.h"
#include "bbsdata/settings_record.h"
#include "bbsdata/system_record.h"
#include "datetime/board_zone.h"
#include "pages/row_workers.h"
#include "platform/file_system.h"
#include "terminal/console.h"

namespace webtally {

// Where a run keeps the last callers it has seen on a board that empties
// LASTON.DAT every night (see page_records.h).
struct KeptCallersFiles {
  // The kept file, in the user's state directory; empty when the
  // environment names no state directory.
  std::string name;
  // The directory it goes in, made when it is missing.
  std::string directory;
  // The file of the place beside webtally.cfg that earlier versions kept:
  // taken in, then removed.
  std::string formerName;

  std::string lockName() const { return name + ".lock"; }
  std::string asideName() const { return name + ".bad"; }
};

// What building a page needs from the run: where files are, where progress
// goes, the loaded records and the moment the pages are made for. A copy
// with one field changed serves a part of the page (the layouts of the
// file found, say).
struct PageInput {
  Console& console;
  FileSystem& fs;
  const SettingsRecord& settings;
  const SystemRecord& system;
  const BbsLayouts* layouts;
  // Today's date text ("MM-DD-YYYY"), shown as the last update and used
  // for ages.
  std::string today = {};
  // The hours added to stored times of day (see time_zone.h).
  int zoneOffsetHours = 0;
  // The zone the board's clock keeps, which the feed's moments name.
  BoardZoneChoice boardZone = {};
  // The directory all template names are built from.
  std::string templatePath;
  // Where problems go (a missing data file); `console` when null.
  Console* problems = nullptr;
  // Where the system record's directories were found on this machine;
  // used as stored when null.
  const BoardDirectories* directories = nullptr;
  // The run's date and time in the style of the pages' stamps
  // ("MM-DD-YYYY @ h:mmam"), shown as the time of the last update.
  std::string updateTime = {};
  // Where the last callers are kept.
  KeptCallersFiles keptCallers = {};
  // How the rows of a large page are shared out among threads (the run's
  // own thread alone by default).
  RowSharing rowSharing = {};

  Console& problemConsole() const { return problems != nullptr ? *problems : console; }
};

}  // namespace webtally
