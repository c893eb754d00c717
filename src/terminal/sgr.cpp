#include "terminal/sgr.h"

#include <array>
#include <cstdint>

namespace webtally {
namespace {

// The PC colour order (blue before red) is the ANSI one with bits 0 and 2
// swapped.
constexpr std::array<int, 8> kAnsiIndex = {0, 4, 2, 6, 1, 5, 3, 7};

int foregroundParameter(std::uint8_t c) {
  const int index = kAnsiIndex[c % 8];
  // Bright foregrounds use the 90s rather than bold, so that turning
  // brightness off never needs a reset of the other parts.
  return ((c % 16) < 8 ? 30 : 90) + index;
}

int backgroundParameter(std::uint8_t b) { return 40 + kAnsiIndex[b % 8]; }

void addParameter(std::string& params, int value) {
  if (!params.empty()) params += ';';
  params += std::to_string(value);
}

}  // namespace

std::string sgrTransition(const std::optional<TextAttribute>& from, const TextAttribute& to) {
  std::string params;
  if (!from || from->foreground != to.foreground) addParameter(params, foregroundParameter(to.foreground));
  if (!from || from->background != to.background) addParameter(params, backgroundParameter(to.background));
  if (!from || from->blink != to.blink) addParameter(params, to.blink ? 5 : 25);
  if (params.empty()) return {};
  return "\x1b[" + params + "m";
}

}  // namespace webtally
