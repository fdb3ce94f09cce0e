// pelkfil.dat, the file-area database: records of 149 bytes, one per file
// entry, in no particular order except that an area's entries are meant to
// lie together. Kind's bits 0 to 6 are the kind code (2: AreaNumber is not
// renumbered; 4: Conference refers to a message conference); bit 7 is a
// flag that is kept but never looked at.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace pelk {

struct FileRecord {
  static constexpr size_t kSize = 149;
  static constexpr size_t kUserNumberOffset = 125;
  static constexpr size_t kAreaNumberOffset = 129;
  static constexpr size_t kKindOffset = 131;
  static constexpr size_t kConferenceOffset = 134;
  // Kind codes: 0 and 4 have their AreaNumber renumbered by the area
  // reorder, 2 keeps it; 4 also has its Conference renumbered by the
  // conference reorder.
  static constexpr uint8_t kKindRenumbered = 0;
  static constexpr uint8_t kKindFixedArea = 2;
  static constexpr uint8_t kKindConference = 4;

  std::string FileName;     // at most 12 characters
  std::string FileDir;      // at most 60 characters, e.g. C:\FILES\ or D:
  std::string Description;  // at most 40 characters
  std::array<uint8_t, 6> DateTime{};
  uint32_t FileSize = 0;
  uint16_t UserNumber = 65535;
  uint16_t ValueA = 0;
  uint16_t AreaNumber = 0;
  uint8_t Kind = 0;
  uint16_t ValueB = 0;
  uint16_t Conference = 0;
  std::array<uint8_t, 13> Reserved{};  // offset 136, 0 when written anew

  uint8_t KindCode() const { return Kind & 0x7F; }

  std::array<uint8_t, kSize> Encode() const;
  // Encodes into `bytes` (kSize bytes), every byte written.
  void EncodeTo(std::span<uint8_t> bytes) const;
  static FileRecord Decode(std::span<const uint8_t> bytes);
  friend bool operator==(const FileRecord&, const FileRecord&) = default;
};

// The kind code of an encoded record (bit 7 ignored).
inline uint8_t KindCodeOf(std::span<const uint8_t> record) {
  return record[FileRecord::kKindOffset] & 0x7F;
}

}  // namespace pelk
