#pragma once

// The sample's system record (RENEGADE.DAT): the board's name and sysop,
// the directories of the data files, and totals that agree with the data
// files' sizes.

#include <string_view>

#include "bbsdata/bbs_layouts.h"
#include "sample/sample_plan.h"
#include "sample/sample_records.h"

namespace webtally {

// The directories of the sample's data files, inside its BBS directory.
struct SampleDataDirectories {
  std::string_view data;   // USERS.DAT, BBSLIST.DAT, LASTON.DAT, HISTORY.DAT
  std::string_view nodes;  // MULTNODE.DAT
};

// DATA, and NODES for MULTNODE.DAT where the system record of `layout`
// has a node path of its own. Where its node path is the data path's own
// bytes (Renegade 1.19's), MULTNODE.DAT is in DATA with the other files.
SampleDataDirectories sampleDataDirectories(const SystemLayout& layout);

// The data directories are BBS\DATA\ and BBS\NODES\ (or BBS\DATA\ for
// both, as sampleDataDirectories has them for `layout`), relative to the
// sample's own directory, where webtally runs. The count of users is that
// of USERS.DAT's records after record 0.
SystemValues sampleSystem(const SampleSizes& sizes, const BbsLayouts& layouts = y2kLayouts());

}  // namespace webtally
