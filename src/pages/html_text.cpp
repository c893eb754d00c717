#include "pages/html_text.h"

#include <array>
#include <cstdint>

#include "base/cp437.h"

namespace webtally {

std::string encodeHtml(std::string_view text) {
  std::string out;
  appendHtml(out, text);
  return out;
}

namespace {

// Printable ASCII other than the five characters that mean something in
// markup goes out as it is; a table keeps the test to one load per byte.
constexpr std::array<bool, 256> kPlain = [] {
  std::array<bool, 256> plain{};
  for (int byte = 32; byte <= 126; ++byte) plain[static_cast<std::size_t>(byte)] = true;
  for (char markup : {'&', '<', '>', '"', '\''}) plain[static_cast<unsigned char>(markup)] = false;
  return plain;
}();

bool isPlain(std::uint8_t byte) { return kPlain[byte]; }

}  // namespace

void appendHtml(std::string& out, std::string_view text) {
  // Runs of plain characters are copied whole; most texts are one run.
  std::size_t plainFrom = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<std::uint8_t>(text[i]);
    if (isPlain(byte)) continue;
    out.append(text, plainFrom, i - plainFrom);
    plainFrom = i + 1;
    switch (byte) {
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
      case 0:
        break;
      default:
        // Pages carry no code page of their own, and no browser decodes
        // code page 437, so every other byte goes out as the character
        // it shows on the BBS.
        out += "&#";
        out += std::to_string(static_cast<std::uint32_t>(cp437ToUnicode(byte)));
        out += ';';
    }
  }
  out.append(text, plainFrom, text.size() - plainFrom);
}

}  // namespace webtally
