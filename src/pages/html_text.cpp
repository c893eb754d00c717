#include "pages/html_text.h"

#include <array>
#include <cstdint>
#include <cstring>

#include "base/cp437.h"
#include "base/text_utils.h"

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

// The entity of a byte that is not plain; nothing for NUL.
void appendEntity(std::string& out, std::uint8_t byte) {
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

}  // namespace

void appendHtml(std::string& out, std::string_view text) {
  // Runs of plain characters are copied whole; most texts are one run.
  std::size_t plainFrom = 0;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Four plain bytes at a time with one branch: most text is plain.
    while (i + 4 <= text.size() &&
           (isPlain(bytes[i]) & isPlain(bytes[i + 1]) & isPlain(bytes[i + 2]) & isPlain(bytes[i + 3]))) {
      i += 4;
    }
    if (i == text.size()) break;
    const std::uint8_t byte = bytes[i];
    if (isPlain(byte)) continue;
    out.append(text, plainFrom, i - plainFrom);
    plainFrom = i + 1;
    appendEntity(out, byte);
  }
  out.append(text, plainFrom, text.size() - plainFrom);
}

void appendHtmlProperCase(std::string& out, std::string_view text) {
  // Case mapping changes letters only, and letters are plain, so each byte
  // is either mapped (plain) or turned into its entity exactly as
  // appendHtml would turn the mapped text. Mapped runs gather in a buffer
  // on the stack (a counted text holds at most 255 bytes) and go out in one
  // append each.
  char run[256];
  std::size_t length = 0;
  bool wordStart = true;
  for (const char c : text) {
    const auto byte = static_cast<std::uint8_t>(c);
    if (isPlain(byte) && length < sizeof run) {
      run[length++] = wordStart ? upperCaseChar(c) : lowerCaseChar(c);
    } else {
      out.append(run, length);
      length = 0;
      if (isPlain(byte)) {
        run[length++] = wordStart ? upperCaseChar(c) : lowerCaseChar(c);
      } else {
        appendEntity(out, byte);
      }
    }
    wordStart = c == ' ';
  }
  out.append(run, length);
  const std::size_t n = text.size();
  if (n > 0 && text[n - 1] == ' ' && (n == 1 || text[n - 2] == ' ')) out += ' ';
}

}  // namespace webtally
