#pragma once

// Writes a complete sample Renegade BBS: the settings file, the system
// record, the five data files and the templates, laid out so that
// "webtally all" can be run straight from the sample's directory, in the
// files of Renegade Y2K or of Renegade 1.19 (sample_layout.h).

#include <stdexcept>
#include <string>
#include <vector>

#include "bbsdata/settings_record.h"
#include "platform/file_system.h"
#include "sample/sample_layout.h"
#include "sample/sample_plan.h"
#include "sample/sample_settings.h"

namespace webtally {

// The sizes of the plain sample: every handcrafted record, sixty days and
// four nodes.
SampleSizes defaultSampleSizes();

// A failed directory or file operation; the message names the path and the
// reason and is ready to be shown as it is.
class SampleError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Of the sample's files in `dir`, the ones a sysop may have made their own
// and that are there already: webtally.cfg and the templates.
std::vector<std::string> sampleFilesPresent(FileSystem& fs, const std::string& dir);

// Writes the whole sample into the directory `dir` of `fs`, with
// `settings` as its webtally.cfg and its files laid out as `layout` says:
// webtally.cfg, BBS/RENEGADE.DAT, BBS/DATA/{USERS,BBSLIST,LASTON,HISTORY}.DAT
// (BBSLIST.BBS instead of BBSLIST.DAT where the layout says so),
// BBS/NODES/MULTNODE.DAT (BBS/DATA/MULTNODE.DAT where the system record
// keeps the nodes with the data), TEMPLATES/ with the sample templates and
// an empty WWW/. Missing directories are made, `dir`'s own missing parents
// included; each file replaces its old self only once it is complete.
// Record files are written in large blocks, never held whole in memory.
// Throws SampleError.
void writeSampleBbs(FileSystem& fs, const std::string& dir, const SampleMoment& moment, const SampleSizes& sizes,
                    const SettingsRecord& settings = sampleSettings(),
                    const SampleLayout& layout = defaultSampleLayout());

}  // namespace webtally
