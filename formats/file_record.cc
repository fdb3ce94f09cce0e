/*
 * Converts a 149-byte file-area record to and from its fields at fixed offsets. Encode and
 * EncodeTo write through the same code. The area, kind and conference offsets come from the
 * header's constants, so code that reads raw records sees the same bytes.
 */
#include "formats/file_record.h"

#include <algorithm>

#include "formats/coding.h"

namespace pelk {
namespace {
// Each text field takes one byte more than its maximum length: FileName (12) ends at 12, FileDir
// (60) starts at 13 and ends at 73, and Description (40) runs from 74 to 114. Reserved's 13 bytes
// end the record at 149.
enum Offset : size_t {
  kFileName = 0,
  kFileDir = 13,
  kDescription = 74,
  kDateTime = 115,
  kFileSize = 121,
  kUserNumber = 125,
  kValueA = 127,
  kAreaNumber = FileRecord::kAreaNumberOffset,
  kKind = FileRecord::kKindOffset,
  kValueB = 132,
  kConference = FileRecord::kConferenceOffset,
  kReserved = 136,
};
}  // namespace

std::array<uint8_t, FileRecord::kSize> FileRecord::Encode() const {
  // Left uninitialised because EncodeTo writes every one of the 149 bytes.
  std::array<uint8_t, kSize> bytes;
  EncodeTo(bytes);
  return bytes;
}

void FileRecord::EncodeTo(std::span<uint8_t> b) const {
  PutString(b, kFileName, 12, FileName);
  PutString(b, kFileDir, 60, FileDir);
  PutString(b, kDescription, 40, Description);
  // DateTime is copied as six raw bytes, with no interpretation.
  std::copy(DateTime.begin(), DateTime.end(), b.begin() + kDateTime);
  PutU32(b, kFileSize, FileSize);
  PutU16(b, kUserNumber, UserNumber);
  PutU16(b, kValueA, ValueA);
  PutU16(b, kAreaNumber, AreaNumber);
  PutU8(b, kKind, Kind);
  PutU16(b, kValueB, ValueB);
  PutU16(b, kConference, Conference);
  std::copy(Reserved.begin(), Reserved.end(), b.begin() + kReserved);
}

FileRecord FileRecord::Decode(std::span<const uint8_t> b) {
  FileRecord r;
  r.FileName = GetString(b, kFileName, 12);
  r.FileDir = GetString(b, kFileDir, 60);
  r.Description = GetString(b, kDescription, 40);
  std::copy_n(b.begin() + kDateTime, 6, r.DateTime.begin());
  r.FileSize = GetU32(b, kFileSize);
  r.UserNumber = GetU16(b, kUserNumber);
  r.ValueA = GetU16(b, kValueA);
  r.AreaNumber = GetU16(b, kAreaNumber);
  r.Kind = GetU8(b, kKind);
  r.ValueB = GetU16(b, kValueB);
  r.Conference = GetU16(b, kConference);
  // Reserved is copied back unchanged, so it survives a decode and re-encode.
  std::copy_n(b.begin() + kReserved, 13, r.Reserved.begin());
  return r;
}

}  // namespace pelk
