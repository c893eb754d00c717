#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace webtally {

// Bytes that can be read at any offset: an open file, or bytes in memory.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Reads up to out.size() bytes from `offset`; returns how many were read,
  // fewer only at the end of the source. May be called from several
  // threads at once (each with its own `out`).
  virtual std::size_t readAt(std::uint64_t offset, std::span<std::uint8_t> out) = 0;
};

}  // namespace webtally
