#pragma once

namespace webtally {

// Makes the settings that hold for the whole process; called once, first
// thing in main, before any file is written.
//
// SIGXFSZ is ignored, so that a write past the file-size limit (ulimit -f)
// fails like a full disk, as write error 101 with the temporary file
// removed, instead of killing the process with the half-written temporary
// file left behind. SIGPIPE is ignored too, so that a standard output
// nobody reads any more is write error 101 as well.
void prepareProcess();

}  // namespace webtally
