#include "pages/html_text.h"

#include <cstdint>

#include "console/cp437.h"

namespace webtally {

std::string encodeHtml(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 4);
  for (char ch : text) {
    const auto byte = static_cast<std::uint8_t>(ch);
    switch (ch) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        if (byte >= 32 && byte <= 126) {
          out += ch;
        } else if (byte != 0) {
          // Pages carry no code page of their own, and no browser decodes
          // code page 437, so every other byte goes out as the character
          // it shows on the BBS.
          out += "&#";
          out += std::to_string(static_cast<std::uint32_t>(cp437ToUnicode(byte)));
          out += ';';
        }
    }
  }
  return out;
}

}  // namespace webtally
