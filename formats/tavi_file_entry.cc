/*
 * Encodes and decodes the fields of a 256-byte fildir entry that the conversion reads. The
 * two-argument Decode fills an existing entry so that its strings reuse their room from entry to
 * entry; the one-argument form wraps it. UseOf reads only the used byte and the area number, so a
 * caller can decide whether an entry matters before decoding the rest.
 */
#include "formats/tavi_file_entry.h"

#include <algorithm>

#include "formats/coding.h"

namespace pelk {
namespace {
enum Offset : size_t {
  kUsed = 0,
  kPath = 13,
  // Path's length byte and 60 characters from 13 end at 74; the description's 41 bytes end at 115,
  // where the date and time begin.
  kDescription = 74,
  kDateTime = 115,
  kFileSize = 121,
  kUserNumber = 125,
  kWord129 = 129,
  kAreaNumber = 134,
  kFlag138 = 138,
  kWord139 = 139,
};
}  // namespace

std::array<uint8_t, TaviFileEntry::kSize> TaviFileEntry::Encode() const {
  std::array<uint8_t, kSize> bytes{};
  std::span<uint8_t> b(bytes);
  PutU8(b, kUsed, Used);
  PutString(b, kPath, 60, Path);
  PutString(b, kDescription, 40, Description);
  std::copy(DateTime.begin(), DateTime.end(), b.begin() + kDateTime);
  PutU32(b, kFileSize, FileSize);
  // Signed fields are written in two's complement, so -1 becomes 0xFFFF and GetI16 restores it.
  PutU16(b, kUserNumber, static_cast<uint16_t>(UserNumber));
  PutU16(b, kWord129, Word129);
  PutU16(b, kAreaNumber, static_cast<uint16_t>(AreaNumber));
  PutU8(b, kFlag138, Flag138);
  PutU16(b, kWord139, static_cast<uint16_t>(Word139));
  return bytes;
}

TaviFileEntry TaviFileEntry::Decode(std::span<const uint8_t> b) {
  TaviFileEntry e;
  Decode(b, e);
  return e;
}

void TaviFileEntry::Decode(std::span<const uint8_t> b, TaviFileEntry& e) {
  e.Used = GetU8(b, kUsed);
  GetString(b, kPath, 60, e.Path);
  GetString(b, kDescription, 40, e.Description);
  std::copy_n(b.begin() + kDateTime, 6, e.DateTime.begin());
  e.FileSize = GetU32(b, kFileSize);
  e.UserNumber = GetI16(b, kUserNumber);
  e.Word129 = GetU16(b, kWord129);
  e.AreaNumber = GetI16(b, kAreaNumber);
  e.Flag138 = GetU8(b, kFlag138);
  e.Word139 = GetI16(b, kWord139);
}

std::pair<uint8_t, int16_t> TaviFileEntry::UseOf(std::span<const uint8_t> b) {
  return {GetU8(b, kUsed), GetI16(b, kAreaNumber)};
}

}  // namespace pelk
