#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace webtally {

// A fixed pseudo-random number for (salt, index), so that every run makes
// the same sample: each kind of choice has its own salt, each record its
// index.
constexpr std::uint64_t chance(std::uint64_t salt, std::uint64_t index) {
  std::uint64_t z = salt * 0x9E3779B97F4A7C15ULL + index + 0x632BE59BD9B4E019ULL;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

// The entry of `table` that `value` picks.
template <typename T, std::size_t N>
constexpr const T& pick(const std::array<T, N>& table, std::uint64_t value) {
  return table[value % N];
}

}  // namespace webtally
