// Little-endian fixed-width fields and length-prefixed strings, encoded and
// decoded byte by byte at explicit offsets of a record buffer. Every format
// module builds its Encode/Decode from these.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace pelk {

inline uint8_t GetU8(std::span<const uint8_t> b, size_t off) { return b[off]; }
inline uint16_t GetU16(std::span<const uint8_t> b, size_t off) {
  return static_cast<uint16_t>(b[off] | (b[off + 1] << 8));
}
inline int16_t GetI16(std::span<const uint8_t> b, size_t off) {
  return static_cast<int16_t>(GetU16(b, off));
}
inline uint32_t GetU32(std::span<const uint8_t> b, size_t off) {
  return static_cast<uint32_t>(b[off]) | (static_cast<uint32_t>(b[off + 1]) << 8) |
         (static_cast<uint32_t>(b[off + 2]) << 16) |
         (static_cast<uint32_t>(b[off + 3]) << 24);
}
inline int32_t GetI32(std::span<const uint8_t> b, size_t off) {
  return static_cast<int32_t>(GetU32(b, off));
}

inline void PutU8(std::span<uint8_t> b, size_t off, uint8_t v) { b[off] = v; }
inline void PutU16(std::span<uint8_t> b, size_t off, uint16_t v) {
  b[off] = static_cast<uint8_t>(v);
  b[off + 1] = static_cast<uint8_t>(v >> 8);
}
inline void PutU32(std::span<uint8_t> b, size_t off, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[off + i] = static_cast<uint8_t>(v >> (8 * i));
}

// A string of at most `max` characters: a length byte and `max` character
// bytes. Decoding takes min(length byte, max) characters.
inline std::string GetString(std::span<const uint8_t> b, size_t off, size_t max) {
  size_t len = std::min<size_t>(b[off], max);
  return std::string(reinterpret_cast<const char*>(b.data() + off + 1), len);
}
// The same into `out`, which keeps its room.
inline void GetString(std::span<const uint8_t> b, size_t off, size_t max, std::string& out) {
  out.assign(reinterpret_cast<const char*>(b.data() + off + 1), std::min<size_t>(b[off], max));
}
// Stores the first `max` characters of `text`; every byte after the text up
// to the field's end becomes 0.
inline void PutString(std::span<uint8_t> b, size_t off, size_t max,
                      std::string_view text) {
  size_t len = std::min(text.size(), max);
  b[off] = static_cast<uint8_t>(len);
  std::copy_n(reinterpret_cast<const uint8_t*>(text.data()), len, b.begin() + off + 1);
  std::fill(b.begin() + off + 1 + len, b.begin() + off + 1 + max, 0);
}

}  // namespace pelk
