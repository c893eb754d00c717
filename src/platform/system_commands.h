#pragma once

#include <string>

namespace webtally {

// The command that makes the directory `hostPath`, and any missing
// directories above it, at this system's usual shell, for the hint of a
// missing directory: "mkdir -p '/srv/www/bbs'" on POSIX, and
// "mkdir "C:\inetpub\bbs"" at a Windows command prompt.
std::string makeDirectoryCommand(const std::string& hostPath);

// `text` as one word of a command line at this system's usual shell: as it
// is when nothing in it means anything to the shell, quoted otherwise
// (single quotes on POSIX, double quotes at a Windows command prompt).
std::string commandWord(const std::string& text);

}  // namespace webtally
