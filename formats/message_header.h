// msgheade.NNN: a conference's message headers, records of 140 bytes in
// ascending message-number order (msgtext.NNN holds the texts they point
// at). Flags uses bits 0, 2 and 3. The twelve bytes from offset 128 on are
// the BBS's own; headers written anew carry 0 there.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace pelk {

struct MessageHeader {
  static constexpr size_t kSize = 140;
  // A name field as a header stores it: a length byte, then at most 30
  // characters, 0 after them.
  static constexpr size_t kNameFieldSize = 31;
  using NameField = std::array<uint8_t, kNameFieldSize>;
  // Offsets of the fields, for readers that look at a few of them only.
  enum Offset : size_t {
    kNumber = 0,
    kFlags = 2,
    kFromName = 3,
    kFromUser = 34,
    kToName = 36,
    kToUser = 67,
    kSubject = 69,
    kDateTime = 110,
    kLinkA = 116,
    kLinkB = 118,
    kLinkC = 120,
    kTextPos = 122,
    kTextLen = 126,
    // 128 to 139: the BBS's own fields, 0 when written anew.
    kBbsFields = 128,
  };
  // The Flags of a placeholder, which stands for a missing message number:
  // no text, no links, everything else repeated from the header before it.
  static constexpr uint8_t kPlaceholderFlags = 5;
  // FromUser and ToUser of a sender or addressee without a user record.
  static constexpr uint16_t kNoUser = 65535;

  uint16_t Number = 0;
  uint8_t Flags = 0;
  std::string FromName;  // at most 30
  uint16_t FromUser = 65535;
  std::string ToName;    // at most 30
  uint16_t ToUser = 65535;
  std::string Subject;   // at most 40
  std::array<uint8_t, 6> DateTime{};
  uint16_t LinkA = 0;
  uint16_t LinkB = 0;
  uint16_t LinkC = 0;
  int32_t TextPos = 0;
  uint16_t TextLen = 0;

  std::array<uint8_t, kSize> Encode() const;
  // Encodes into `bytes` (kSize bytes), every byte written.
  void EncodeTo(std::span<uint8_t> bytes) const;
  // The same with the names given as encoded fields (FromName and ToName
  // are not looked at), for many headers whose names come from one table.
  void EncodeTo(std::span<uint8_t> bytes, const NameField& from, const NameField& to) const;
  static NameField EncodeName(std::string_view name);
  static std::string DecodeName(const NameField& field);
  static MessageHeader Decode(std::span<const uint8_t> bytes);
  friend bool operator==(const MessageHeader&, const MessageHeader&) = default;
};

}  // namespace pelk
