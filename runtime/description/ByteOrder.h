// Little-endian integers in byte buffers: read at an offset, appended to a buffer, or set in place.
// The offset is checked: an integer that does not fit throws std::out_of_range, so no call reads or
// writes outside the buffer (the description reader checks first and reports a DescriptionError).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace zolvek::description {

namespace detail {
inline void checkRoom(std::size_t size, std::size_t at, std::size_t width) {
  if (at > size || width > size - at) {
    throw std::out_of_range(std::to_string(width) + "-byte integer at offset " + std::to_string(at) +
                            " of a buffer of " + std::to_string(size) + " bytes");
  }
}
}  // namespace detail

inline std::uint16_t get16le(std::span<const std::uint8_t> b, std::size_t at) {
  detail::checkRoom(b.size(), at, 2);
  return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}

inline std::uint32_t get32le(std::span<const std::uint8_t> b, std::size_t at) {
  detail::checkRoom(b.size(), at, 4);
  return std::uint32_t{b[at]} | std::uint32_t{b[at + 1]} << 8 | std::uint32_t{b[at + 2]} << 16 |
         std::uint32_t{b[at + 3]} << 24;
}

inline void set16le(std::span<std::uint8_t> b, std::size_t at, std::uint16_t v) {
  detail::checkRoom(b.size(), at, 2);
  b[at] = static_cast<std::uint8_t>(v);
  b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

inline void set32le(std::span<std::uint8_t> b, std::size_t at, std::uint32_t v) {
  detail::checkRoom(b.size(), at, 4);
  for (std::size_t i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

inline void put16le(std::vector<std::uint8_t>& out, std::uint16_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}

inline void put32le(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

}  // namespace zolvek::description
