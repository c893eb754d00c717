/*
 * Both helpers append HTML text to the caller's string and return the outcome as filledText
 * reports it.
 */
#include "pages/tag_values.h"

namespace webtally {

Filled appendName(std::string& out, std::string_view stored) { return filledText(appendHtmlProperCase(out, stored)); }

Filled appendHtmlChar(std::string& out, std::uint8_t c) {
  const char ch = static_cast<char>(c);
  return filledText(appendHtml(out, std::string_view(&ch, 1)));
}

}  // namespace webtally
