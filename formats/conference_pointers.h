// msgusr.NNN, a conference's user-pointer file: the conference's display
// name in a 20-byte head (a length byte and 19 characters; the length byte
// may say up to 30, readers take at most 19), then 4-byte pointer records:
// unit 5 for the conference, unit 6 + k for user k of pelkusr.dat.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace pelk {

struct ConferenceHead {
  static constexpr size_t kSize = 20;
  static constexpr size_t kMaxName = 19;
  // Name characters, at most 19 (the smaller of the length byte and 19).
  static std::string DecodeName(std::span<const uint8_t> head);
};

struct PointerRecord {
  static constexpr size_t kSize = 4;
  uint16_t Pointer = 0;
  uint8_t FlagsA = 0;  // flag k is bit k
  uint8_t FlagsB = 0;

  std::array<uint8_t, kSize> Encode() const {
    return {static_cast<uint8_t>(Pointer), static_cast<uint8_t>(Pointer >> 8), FlagsA,
            FlagsB};
  }
  void EncodeTo(std::span<uint8_t> b) const {
    b[0] = static_cast<uint8_t>(Pointer);
    b[1] = static_cast<uint8_t>(Pointer >> 8);
    b[2] = FlagsA;
    b[3] = FlagsB;
  }
  static PointerRecord Decode(std::span<const uint8_t> b) {
    return {static_cast<uint16_t>(b[0] | (b[1] << 8)), b[2], b[3]};
  }
  friend bool operator==(const PointerRecord&, const PointerRecord&) = default;
};

}  // namespace pelk
