#pragma once

#include <string>
#include <string_view>

namespace webtally {

// `text` with `value` in place of every occurrence of `tag` (matched byte
// for byte, case-sensitive). Occurrences formed where an inserted value
// meets the text around it are replaced too, leftmost first; occurrences
// made only of inserted value characters are not, so a value that holds
// its own tag cannot make the replacement run on. An empty tag matches
// nothing. Runs in time linear in the length of the result.
std::string replaceAll(std::string_view text, std::string_view tag, std::string_view value);

// Appends `text` with the colour codes "|01" to "|15" turned into HTML font
// tags ("|04" becomes <font color=#990000>); "|00", background and other
// codes stay as written, and no closing tag is written.
void appendPipeColours(std::string& out, std::string_view text);

// Appends `text` without the colour codes that appendPipeColours turns
// into font tags ("|01" to "|15"), for a feed that carries no markup: none
// is left, not even one that removing others joins together ("|0|011"
// gives ""). NUL bytes, which the feed cannot carry, are left out first,
// so that none stands between the pieces of a code.
void appendWithoutPipeColours(std::string& out, std::string_view text);

}  // namespace webtally
