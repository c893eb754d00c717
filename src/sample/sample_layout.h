#pragma once

// The versions of Renegade whose files a sample can be written as.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "bbsdata/bbs_layouts.h"

namespace webtally {

// How a sample's files are laid out. The record layouts say where each
// field goes, and the rest follows from them in one place each: the
// history's day is a text or a stored moment as its field is (putDay),
// MULTNODE.DAT goes with the data files where the system record's node
// path is the data path's own bytes (sampleDataDirectories), and a BBS
// list whose records have a `next` field is written as a linked list
// (writeSampleBbs).
struct SampleLayout {
  std::string name;   // as --layout takes it
  std::string about;  // what the files are, for the usage text
  const BbsLayouts* layouts;
  // The layout the BBS list is written in: BBSLIST.DAT (layouts->bbsList)
  // or BBSLIST.BBS (layouts->bbsListLinked).
  const BbsListLayout* bbsList;
  // The size of RENEGADE.DAT: the system record, then zeros.
  std::size_t systemFileSize;
};

// Every layout a sample can have, the default first: one per board version
// (y2k, 1.19), then those with the BBS list in BBSLIST.BBS (y2k-bbs).
std::span<const SampleLayout> sampleLayouts();

// Renegade Y2K's files with BBSLIST.DAT.
const SampleLayout& defaultSampleLayout();

// The layout of that name; nullptr for any other name.
const SampleLayout* sampleLayoutNamed(std::string_view name);

}  // namespace webtally
