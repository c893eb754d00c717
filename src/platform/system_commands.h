#pragma once

#include <string>

namespace webtally {

// The command that makes the directory `hostPath`, and any missing
// directories above it, at this system's usual shell, for the hint of a
// missing directory: "mkdir -p '/srv/www/bbs'" on POSIX, and
// "mkdir "C:\inetpub\bbs"" at a Windows command prompt.
std::string makeDirectoryCommand(const std::string& hostPath);

}  // namespace webtally
