/*
 * Converts text between UTF-8 and UTF-16 by asking Windows for the length first and filling a
 * string of that size second; system error messages are fetched wide and take the same conversion.
 */
#include "platform/win32/wide_text_win32.h"

#include <windows.h>

namespace webtally {

std::wstring wideFromUtf8(std::string_view utf8) {
  // The API rejects a zero length, so empty text returns before the call.
  if (utf8.empty()) return {};
  // Without MB_ERR_INVALID_CHARS a bad byte becomes U+FFFD instead of
  // failing the whole conversion.
  const int size = static_cast<int>(utf8.size());
  // Counts UTF-16 units, not characters: the four bytes of U+1F600 need 2.
  const int needed = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(needed), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), needed);
  return wide;
}

std::string utf8FromWide(std::wstring_view wide) {
  if (wide.empty()) return {};
  const int size = static_cast<int>(wide.size());
  const int needed = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(needed), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, utf8.data(), needed, nullptr, nullptr);
  return utf8;
}

std::string win32ErrorText(unsigned long code) {
  wchar_t* buffer = nullptr;
  const DWORD length = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
      MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::string text = length > 0 ? utf8FromWide(std::wstring_view(buffer, length)) : std::string();
  // FormatMessageW allocated this buffer; it is freed only once the text is copied out.
  if (buffer != nullptr) ::LocalFree(buffer);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
  // A code without a system message is still reported, by its number.
  if (text.empty()) text = "Windows error " + std::to_string(code);
  return text;
}

}  // namespace webtally
