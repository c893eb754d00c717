#pragma once

#include "run/run_context.h"

namespace webtally {

// The "check" command: tells, on the console, whether a run would work,
// and changes nothing on disk. It shows every setting with the path it
// leads to on this machine and whether that is there, the record layout of
// the board's files and why, and for each page its data file (records and
// how many are listed), its two templates and what is wrong in them: no
// "<!--liststats-->" in the page template, a tag-like comment (no spaces
// in it, such as "<!--usrname-->") that is no tag of that template, a
// page-wide tag in the row template (with the tag it likely was meant to
// be); and for each page, the front page and the feed's files the checks a
// run makes before it writes them (checkBeforeWriting), so that a file the
// run could not write is a problem here, as is a data file the run could
// not read. Problems go to the problem console
// (standard error). Ends the run (it never returns) with status 0 when
// nothing is wrong, 1 otherwise. Needs only the loaded settings.
[[noreturn]] void runCheckCommand(RunContext& ctx);

}  // namespace webtally
