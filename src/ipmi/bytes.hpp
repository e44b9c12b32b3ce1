// Little-endian field readers for answer layouts; callers check the length
// before reading.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace vantorctl::ipmi {

inline std::uint16_t le16(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

inline std::uint32_t le24(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint32_t>(b[at]) | (static_cast<std::uint32_t>(b[at + 1]) << 8) |
         (static_cast<std::uint32_t>(b[at + 2]) << 16);
}

inline std::uint32_t le32(std::span<const std::uint8_t> b, std::size_t at) {
  return le24(b, at) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

}  // namespace vantorctl::ipmi
