#pragma once

#include <cstdint>

namespace webtally {

// DOS scan codes of the extended keys of a PC keyboard: a key code 0 is
// followed by one of these. The key decoder produces them from terminal
// sequences and the editor acts on some of them, so both take them from here.
namespace scan_code {
inline constexpr std::uint8_t f1 = 0x3B;
inline constexpr std::uint8_t f2 = 0x3C;
inline constexpr std::uint8_t f3 = 0x3D;
inline constexpr std::uint8_t f4 = 0x3E;
inline constexpr std::uint8_t f5 = 0x3F;
inline constexpr std::uint8_t f6 = 0x40;
inline constexpr std::uint8_t f7 = 0x41;
inline constexpr std::uint8_t f8 = 0x42;
inline constexpr std::uint8_t f9 = 0x43;
inline constexpr std::uint8_t f10 = 0x44;
inline constexpr std::uint8_t home = 0x47;
inline constexpr std::uint8_t up = 0x48;
inline constexpr std::uint8_t pageUp = 0x49;
inline constexpr std::uint8_t left = 0x4B;
inline constexpr std::uint8_t right = 0x4D;
inline constexpr std::uint8_t end = 0x4F;
inline constexpr std::uint8_t down = 0x50;
inline constexpr std::uint8_t pageDown = 0x51;
inline constexpr std::uint8_t insert = 0x52;
inline constexpr std::uint8_t del = 0x53;
}  // namespace scan_code

// The characters of the keys that type a control character (and DEL), as
// a terminal sends them and the editor reads them.
namespace key {
inline constexpr std::uint8_t nul = 0;
inline constexpr std::uint8_t ctrlC = 3;
inline constexpr std::uint8_t backspace = 8;
inline constexpr std::uint8_t tab = 9;
inline constexpr std::uint8_t lineFeed = 10;
inline constexpr std::uint8_t enter = 13;
inline constexpr std::uint8_t ctrlY = 25;
inline constexpr std::uint8_t esc = 27;
inline constexpr std::uint8_t del = 127;
}  // namespace key

}  // namespace webtally
