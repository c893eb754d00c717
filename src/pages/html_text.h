#pragma once

#include <string>
#include <string_view>

namespace webtally {

// A text from a BBS file made safe as HTML text: & < > " ' become entities,
// every byte outside printable ASCII becomes the numeric entity of the
// character code page 437 shows for it, and NUL bytes are left out. The
// result contains no markup, so it is safe in element content and in
// quoted attribute values alike; pipe colour codes pass unchanged.
std::string encodeHtml(std::string_view text);
// The same, appended to `out`. Returns whether the text holds a "|" (which
// may start a colour code).
bool appendHtml(std::string& out, std::string_view text);
// The same as appendHtml(out, properCase(text)), in one pass.
bool appendHtmlProperCase(std::string& out, std::string_view text);

}  // namespace webtally
