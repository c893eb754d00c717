#include "pages/tag_values.h"

namespace webtally {

void appendName(std::string& out, std::string_view stored) { appendHtmlProperCase(out, stored); }

void appendHtmlChar(std::string& out, std::uint8_t c) {
  const char ch = static_cast<char>(c);
  appendHtml(out, std::string_view(&ch, 1));
}

}  // namespace webtally
