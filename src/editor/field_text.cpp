/*
 * Splits a setting's bytes into cells, each pairing the glyph to draw with the bytes it came from,
 * so joining the cells gives the setting back unchanged. One check of the whole text picks the
 * form that splitting and typing both follow.
 */
#include "editor/field_text.h"

#include "base/cp437.h"

namespace webtally {

FieldText FieldText::of(std::string_view stored) {
  FieldText text;
  text.utf8 = isUtf8(stored);
  for (std::size_t at = 0; at < stored.size();) {
    const auto byte = static_cast<std::uint8_t>(stored[at]);
    const auto [cp, length] = text.utf8 ? utf8At(stored, at) : std::pair<char32_t, std::size_t>{byte, 1};
    if (!text.utf8 || cp < 0x80) {
      text.chars.push_back({byte, std::string(1, stored[at])});
      ++at;
      continue;
    }
    // A C1 control has no glyph of its own; the others show as the code
    // page 437 glyph nearest them.
    const std::uint8_t glyph = cp >= 0xA0 ? nearestCp437(cp) : static_cast<std::uint8_t>('?');
    text.chars.push_back({glyph, std::string(stored.substr(at, length))});
    at += length;
  }
  return text;
}

FieldChar FieldText::typed(std::uint8_t glyph) const {
  if (!utf8) return {glyph, std::string(1, static_cast<char>(glyph))};
  std::string bytes;
  appendUtf8(bytes, cp437ToUnicode(glyph));
  return {glyph, bytes};
}

std::string FieldText::stored(std::size_t first) const {
  std::string out;
  for (std::size_t i = first; i < chars.size(); ++i) out += chars[i].stored;
  return out;
}

std::string FieldText::glyphs(std::size_t first) const {
  std::string out;
  for (std::size_t i = first; i < chars.size(); ++i) out.push_back(static_cast<char>(chars[i].glyph));
  return out;
}

std::string wholeCharacters(std::string_view stored, std::size_t bytes) {
  std::string out;
  for (const FieldChar& c : FieldText::of(stored).chars) {
    // Stopping at the first character that does not fit keeps the result a true start of the text:
    // a letter and a two-byte character cut to 2 bytes leave 1, since 1 + 2 is over.
    if (out.size() + c.stored.size() > bytes) break;
    out += c.stored;
  }
  return out;
}

}  // namespace webtally
