#pragma once

#include <string>
#include <vector>

namespace webtally {

// Makes the settings that hold for the whole process; called once, first
// thing in main, before any file is written.
//
// SIGXFSZ is ignored, so that a write past the file-size limit (ulimit -f)
// fails like a full disk, as write error 101 with the temporary file
// removed, instead of killing the process with the half-written temporary
// file left behind. SIGPIPE is ignored too, so that a standard output
// nobody reads any more is write error 101 as well.
//
// Every other signal that ends the process by default (SIGTERM, SIGINT,
// SIGHUP, SIGQUIT, SIGXCPU, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF,
// a SIGXFSZ sent by another process, ...) still ends it with its own
// status, but first removes the temporary file of a
// page or of webtally.cfg being written (see installTempFileCleanup in
// platform/posix/temp_file_guard_posix.h), so the old file stays as it was and
// nothing is left beside it.
//
// On Windows, Ctrl-C, Ctrl-Break, closing the console window, logoff and
// shutdown likewise remove the temporary file before the process ends as
// it would have (platform/win32/temp_file_guard_win32.h), and a drive without a
// disk fails the call instead of asking in a message box. Standard output
// and standard error of the C runtime write LF line ends unchanged, and a
// console shows their UTF-8 in the UTF-8 code page (its own put back at
// exit).
void prepareProcess();

// For a save whose outcome must be told: from the moment the next file is
// renamed over its target, the signals (on Windows, the console events)
// that end the process no longer end it, so that what was replaced is
// reported as replaced and the process ends as it was going to, with
// status 0. A signal before the rename still removes the temporary file
// and ends the process, nothing replaced. Called by the settings editor
// just before it writes webtally.cfg.
void settleOnNextReplace();

// The command line's arguments after the program's name, in UTF-8 as the
// program keeps its text: on POSIX systems `argv` as it is; on Windows the
// command line as the system holds it (UTF-16), since `argv` there is in
// the ANSI code page and loses what that lacks. Should the two disagree in
// number, `argv` is taken.
std::vector<std::string> commandLineArguments(int argc, char** argv);

// Makes `directory`, a path of this machine as typed (relative to the
// current directory or from the root), the process's working directory:
// what "-C DIR" does. False, and the directory left as it was, when it is
// no directory that can be entered.
bool enterDirectory(const std::string& directory);

}  // namespace webtally
