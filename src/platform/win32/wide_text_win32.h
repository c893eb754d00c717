#pragma once

#include <string>
#include <string_view>

namespace webtally {

// The program keeps text in UTF-8; Windows' wide functions take UTF-16.
// Bytes that are no UTF-8 become U+FFFD, so a name always converts.
std::wstring wideFromUtf8(std::string_view utf8);
// UTF-16 (unpaired surrogates become U+FFFD) as UTF-8.
std::string utf8FromWide(std::wstring_view wide);

// The text of a Win32 error code, without the trailing line end, for
// reports: "The system cannot find the file specified.".
std::string win32ErrorText(unsigned long code);

}  // namespace webtally
