/*
 * Converts a 62-byte TAVI message record to and from TaviMessage, using the offsets the header
 * also exposes for its quick field readers. It also turns the text position's 48-bit real into an
 * integer. The two-argument Decode fills an existing message so that Subject keeps its room, and
 * the one-argument form wraps it.
 */
#include "formats/tavi_message.h"

#include <algorithm>

#include "formats/coding.h"

namespace pelk {
namespace {
enum Offset : size_t {
  kNumber = TaviMessage::kNumberOffset,
  kFirstFlag = 2,
  kSecondFlag = 3,
  kSender = TaviMessage::kSenderOffset,
  kAddressee = TaviMessage::kAddresseeOffset,
  // Subject's length byte and 30 characters from 8 end at 39, where the date and time begin.
  kSubject = 8,
  kDateTime = 39,
  kLink46 = 46,
  kLink48 = 48,
  kLink50 = 50,
  kTextLen = 52,
  // TextPos's six bytes at 56 end the record at 62.
  kTextPos = TaviMessage::kTextPosOffset,
};
}  // namespace

std::array<uint8_t, TaviMessage::kSize> TaviMessage::Encode() const {
  std::array<uint8_t, kSize> bytes{};
  std::span<uint8_t> b(bytes);
  PutU16(b, kNumber, static_cast<uint16_t>(Number));
  PutU8(b, kFirstFlag, FirstFlag);
  PutU8(b, kSecondFlag, SecondFlag);
  PutU16(b, kSender, static_cast<uint16_t>(Sender));
  PutU16(b, kAddressee, static_cast<uint16_t>(Addressee));
  PutString(b, kSubject, 30, Subject);
  std::copy(DateTime.begin(), DateTime.end(), b.begin() + kDateTime);
  PutU16(b, kLink46, static_cast<uint16_t>(Link46));
  PutU16(b, kLink48, static_cast<uint16_t>(Link48));
  PutU16(b, kLink50, static_cast<uint16_t>(Link50));
  PutU16(b, kTextLen, TextLen);
  std::copy(TextPos.begin(), TextPos.end(), b.begin() + kTextPos);
  return bytes;
}

TaviMessage TaviMessage::Decode(std::span<const uint8_t> b) {
  TaviMessage m;
  Decode(b, m);
  return m;
}

void TaviMessage::Decode(std::span<const uint8_t> b, TaviMessage& m) {
  m.Number = GetI16(b, kNumber);
  m.FirstFlag = GetU8(b, kFirstFlag);
  m.SecondFlag = GetU8(b, kSecondFlag);
  m.Sender = GetI16(b, kSender);
  m.Addressee = GetI16(b, kAddressee);
  GetString(b, kSubject, 30, m.Subject);
  std::copy_n(b.begin() + kDateTime, 6, m.DateTime.begin());
  m.Link46 = GetI16(b, kLink46);
  m.Link48 = GetI16(b, kLink48);
  m.Link50 = GetI16(b, kLink50);
  m.TextLen = GetU16(b, kTextLen);
  std::copy_n(b.begin() + kTextPos, 6, m.TextPos.begin());
}

std::optional<int32_t> TruncReal48(const Real48& r) {
  uint8_t exponent = r[0];
  if (exponent <= 128) return 0;  // zero, or a magnitude below 1
  if (!Real48FitsInt32(exponent)) return std::nullopt;
  // The integer part lies in the top bits of the mantissa with its implied
  // leading 1; r[1] holds only fraction bits below it.
  uint32_t mantissa = 0x80000000u | (static_cast<uint32_t>(r[5] & 0x7F) << 24) |
                      (static_cast<uint32_t>(r[4]) << 16) |
                      (static_cast<uint32_t>(r[3]) << 8) | r[2];
  // With the leading 1 at bit 31, the value is mantissa × 2^(exponent − 129 − 31), so a right
  // shift by 160 − exponent drops the fraction. Example: {0x8A, 0, 0, 0, 0, 0x7A} gives mantissa
  // 0xFA000000 and a shift of 22, which yields 1000. Because exponent < 160, the shift is at least
  // 1, so bit 31 is clear and the cast cannot go negative.
  int32_t value = static_cast<int32_t>(mantissa >> (160 - exponent));
  // The sign is applied after the magnitude is truncated, so negative values also truncate toward
  // zero.
  return (r[5] & 0x80) ? -value : value;
}

}  // namespace pelk
