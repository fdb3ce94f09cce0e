/*
 * Converts a MessageHeader to and from its 140-byte record. The one-argument EncodeTo turns both
 * names into NameField form and hands off to the three-argument form, which writes every field and
 * zeros the BBS bytes. Callers encoding many headers can build the name fields once and call that
 * form directly. Decode reads the same offsets and leaves the BBS bytes unread.
 */
#include "formats/message_header.h"

#include <algorithm>

#include "formats/coding.h"

namespace pelk {

std::array<uint8_t, MessageHeader::kSize> MessageHeader::Encode() const {
  std::array<uint8_t, kSize> bytes;
  EncodeTo(bytes);
  return bytes;
}

void MessageHeader::EncodeTo(std::span<uint8_t> b) const {
  EncodeTo(b, EncodeName(FromName), EncodeName(ToName));
}

void MessageHeader::EncodeTo(std::span<uint8_t> b, const NameField& from,
                             const NameField& to) const {
  PutU16(b, kNumber, Number);
  PutU8(b, kFlags, Flags);
  // Each name field is copied whole as 31 bytes, the length byte and 30 character bytes, so
  // FromName ends at 3 + 31 = 34, where kFromUser begins.
  std::copy(from.begin(), from.end(), b.begin() + kFromName);
  PutU16(b, kFromUser, FromUser);
  std::copy(to.begin(), to.end(), b.begin() + kToName);
  PutU16(b, kToUser, ToUser);
  PutString(b, kSubject, 40, Subject);
  std::copy(DateTime.begin(), DateTime.end(), b.begin() + kDateTime);
  PutU16(b, kLinkA, LinkA);
  PutU16(b, kLinkB, LinkB);
  PutU16(b, kLinkC, LinkC);
  // A negative TextPos is stored in two's complement, and Decode's GetI32 brings it back.
  PutU32(b, kTextPos, static_cast<uint32_t>(TextPos));
  PutU16(b, kTextLen, TextLen);
  std::fill(b.begin() + kBbsFields, b.begin() + kSize, 0);
}

MessageHeader::NameField MessageHeader::EncodeName(std::string_view name) {
  NameField field;
  // The room after the length byte is kNameFieldSize - 1 = 30 characters, matching what Decode
  // takes for a name.
  PutString(field, 0, kNameFieldSize - 1, name);
  return field;
}

std::string MessageHeader::DecodeName(const NameField& field) {
  return GetString(field, 0, kNameFieldSize - 1);
}

MessageHeader MessageHeader::Decode(std::span<const uint8_t> b) {
  MessageHeader h;
  h.Number = GetU16(b, kNumber);
  h.Flags = GetU8(b, kFlags);
  h.FromName = GetString(b, kFromName, 30);
  h.FromUser = GetU16(b, kFromUser);
  h.ToName = GetString(b, kToName, 30);
  h.ToUser = GetU16(b, kToUser);
  h.Subject = GetString(b, kSubject, 40);
  std::copy_n(b.begin() + kDateTime, 6, h.DateTime.begin());
  h.LinkA = GetU16(b, kLinkA);
  h.LinkB = GetU16(b, kLinkB);
  h.LinkC = GetU16(b, kLinkC);
  h.TextPos = GetI32(b, kTextPos);
  h.TextLen = GetU16(b, kTextLen);
  return h;
}

}  // namespace pelk
