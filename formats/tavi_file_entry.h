// TAVI's fildir: the file directory, one entry of 256 bytes per file. An
// entry whose first byte is 0 is empty; one whose area number is negative
// is not in use either. Only the fields the conversion reads are here.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <utility>

namespace pelk {

struct TaviFileEntry {
  static constexpr size_t kSize = 256;

  uint8_t Used = 0;          // offset 0; 0 marks an empty entry
  std::string Path;          // offset 13, at most 60: drive, folders, name
  std::string Description;   // offset 74, at most 40
  std::array<uint8_t, 6> DateTime{};
  uint32_t FileSize = 0;
  int16_t UserNumber = -1;   // TAVI user number
  uint16_t Word129 = 0;
  int16_t AreaNumber = 0;    // negative: not in use
  uint8_t Flag138 = 0;
  int16_t Word139 = 0;

  std::array<uint8_t, kSize> Encode() const;
  static TaviFileEntry Decode(std::span<const uint8_t> bytes);
  // The same into `e`, whose strings keep their room.
  static void Decode(std::span<const uint8_t> bytes, TaviFileEntry& e);
  // Used and AreaNumber of an encoded entry, without decoding the rest.
  static std::pair<uint8_t, int16_t> UseOf(std::span<const uint8_t> bytes);
};

}  // namespace pelk
