#pragma once

#include <optional>
#include <string>

namespace webtally {

// The command that makes the directory `hostPath`, and any missing
// directories above it, at this system's usual shell, for the hint of a
// missing directory: "mkdir -p '/srv/www/bbs'" on POSIX, and
// "mkdir "C:\inetpub\bbs"" at a Windows command prompt. The path is quoted
// so that, pasted, the command makes exactly that directory and does
// nothing else, whatever the name holds. Nothing where the shell offers no
// such quoting for the name (a "%" or "!" at the Windows prompt).
std::optional<std::string> makeDirectoryCommand(const std::string& hostPath);

// The command that makes a directory, given as one word after it, the
// current one at this system's usual shell: "cd" on POSIX, and "cd /d" at
// a Windows command prompt, where a plain cd to another drive's directory
// leaves the current drive as it was.
std::string changeDirectoryCommand();

// The separator of this system's own paths: '/' on POSIX, '\\' on Windows.
// A directory setting typed as a bare name ("templates") is ended with it.
char ownPathSeparator();

// `text` as one word of a command line at this system's usual shell: as it
// is when nothing in it means anything to the shell, quoted otherwise
// (single quotes on POSIX, double quotes at a Windows command prompt).
// Nothing where no quoting keeps it whole (as for makeDirectoryCommand).
std::optional<std::string> commandWord(const std::string& text);

}  // namespace webtally
