// TAVI's message.NN: one record of 62 bytes per message of a conference,
// in file order. The text's position in mtext.NN is stored as a 48-bit
// real (an exponent byte with a bias of 129, 0 meaning zero, then a 39-bit
// fraction and a sign bit); TruncReal48 gives its integer part.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "formats/coding.h"

namespace pelk {

using Real48 = std::array<uint8_t, 6>;

struct TaviMessage {
  static constexpr size_t kSize = 62;

  int16_t Number = 0;
  uint8_t FirstFlag = 0;
  uint8_t SecondFlag = 0;
  int16_t Sender = -1;     // TAVI user number; -1 means ALL
  int16_t Addressee = -1;  // TAVI user number; -1 means ALL
  std::string Subject;     // at most 30
  std::array<uint8_t, 6> DateTime{};
  int16_t Link46 = -1;  // -1 = none
  int16_t Link48 = -1;
  int16_t Link50 = -1;
  uint16_t TextLen = 0;
  Real48 TextPos{};

  std::array<uint8_t, kSize> Encode() const;
  static TaviMessage Decode(std::span<const uint8_t> bytes);
  // Decodes into `m`, whose string keeps its room from record to record.
  static void Decode(std::span<const uint8_t> bytes, TaviMessage& m);
  // Fields of an encoded record read without decoding the rest (inline: a
  // check reads them for every message): sender and addressee, the message
  // number and the text position's exponent byte.
  static constexpr size_t kNumberOffset = 0;
  static constexpr size_t kSenderOffset = 4;
  static constexpr size_t kAddresseeOffset = 6;
  static constexpr size_t kTextPosOffset = 56;
  static std::array<int16_t, 2> PartiesOf(std::span<const uint8_t> bytes) {
    return {GetI16(bytes, kSenderOffset), GetI16(bytes, kAddresseeOffset)};
  }
  static int16_t NumberOf(std::span<const uint8_t> bytes) {
    return GetI16(bytes, kNumberOffset);
  }
  static uint8_t TextPosExponentOf(std::span<const uint8_t> bytes) {
    return GetU8(bytes, kTextPosOffset);
  }
};

// The value of a 48-bit real truncated toward zero, or nothing when its
// magnitude is 2^31 or more.
std::optional<int32_t> TruncReal48(const Real48& real);
// Whether TruncReal48 has a value for a real with this exponent byte (b0).
inline bool Real48FitsInt32(uint8_t exponent) { return exponent < 160; }

}  // namespace pelk
