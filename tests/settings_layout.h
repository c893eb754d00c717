#pragma once

// The byte layout of webtally.cfg as the tests build it: one 522-byte
// record of counted strings (a length byte, then the field's capacity) and
// two little-endian 16-bit numbers.

#include <cstddef>

namespace cfg {
constexpr std::size_t size = 522;
constexpr std::size_t pathCapacity = 120;
constexpr std::size_t prefixCapacity = 30;
constexpr std::size_t renegadePath = 0;
constexpr std::size_t outputPath = 121;
constexpr std::size_t templatePath = 242;
constexpr std::size_t lastCallersLength = 363;
constexpr std::size_t dailyStatsLength = 365;
constexpr std::size_t userPrefix = 367;
constexpr std::size_t bbsListPrefix = 398;
constexpr std::size_t lastCallersPrefix = 429;
constexpr std::size_t nodeListPrefix = 460;
constexpr std::size_t historyPrefix = 491;
}  // namespace cfg
