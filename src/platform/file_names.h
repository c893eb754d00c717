#pragma once

// What both systems' HostFileSystem do alike with the names they are given,
// written once for both.

#include <cstdint>
#include <string>
#include <string_view>

namespace webtally {

// Where the sysop must look when no file can be made for the DOS name
// `name`: the directory it names, as written ("C:\WWW\" of
// "C:\WWW\USERS.htm"), its drive ("C:" of "C:USERS.htm"), or "the current
// directory".
std::string directoryWordsOf(const std::string& name);

// `name` without the separators ("\" or "/") it ends in, which name the
// same directory; a name of separators alone keeps its first.
std::string withoutTrailingSeparators(std::string name);

// Ends the operation `operation` ("create", "mkdir") of `name` with path
// not found when the name holds a NUL byte: the system would read it only
// up to the NUL, and so find or replace another file.
void refuseNulInName(const std::string& name, const char* operation);

// The name of a temporary file made beside a page: ".webtally-", twelve
// letters and digits of a-z and 2-7 taken from `randomBits` five at a time
// (the lowest first), ".tmp". Hidden on POSIX systems; always the same
// length.
std::string temporaryNameOf(std::uint64_t randomBits);

// Whether `name` is one temporaryNameOf could have made.
bool isTemporaryName(std::string_view name);

}  // namespace webtally
