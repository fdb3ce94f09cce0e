/*
 * Maps TaviUserRecord's fields to fixed offsets in a TAVI user record, with a table of three-byte
 * conference entries from offset 284. Encode starts from a zeroed buffer and writes the name
 * before NameByte4, which shares the name field's room. Decode reads every field; its two-argument
 * form fills an existing record so that its strings keep their room. MarksOf reads bytes 4 and 169
 * straight from an encoded record without decoding the rest.
 */
#include "formats/tavi_user.h"

#include <algorithm>

#include "formats/coding.h"

namespace pelk {
namespace {
enum Offset : size_t {
  kName = 0,
  // Offset 4 lies inside the name's room, on the name's fourth character.
  kNameByte4 = 4,
  kText31 = 31,
  kText62 = 62,
  kText93 = 93,
  kBytes102 = 102,
  kWord114 = 114,
  kWord116 = 116,
  kWord118 = 118,
  kByte120 = 120,
  kByte124 = 124,
  kText125 = 125,
  kText142 = 142,
  kByte159 = 159,
  kByte160 = 160,
  kByte161 = 161,
  kByte163 = 163,
  kWord166 = 166,
  kByte169 = 169,
  kByte172 = 172,
  kWord177 = 177,
  kWord188 = 188,
  kWord190 = 190,
  kWord192 = 192,
  kLong260 = 260,
  kByte268 = 268,
  kLong270 = 270,
  kConferences = 284,  // 3 bytes per conference
};
constexpr size_t kEntrySize = 3;
}  // namespace

std::array<uint8_t, TaviUserRecord::kSize> TaviUserRecord::Encode() const {
  std::array<uint8_t, kSize> bytes{};
  std::span<uint8_t> b(bytes);
  PutString(b, kName, 30, Name);
  // With four or more characters, offset 4 already holds the fourth character that PutString
  // wrote, and a record decoded with such a name has that same character in NameByte4. Only a
  // shorter name leaves the byte free for NameByte4.
  if (Name.size() < 4) PutU8(b, kNameByte4, NameByte4);
  PutString(b, kText31, 30, Text31);
  PutString(b, kText62, 30, Text62);
  // Text93's length byte and 8 characters end at 102, where Bytes102 starts.
  PutString(b, kText93, 8, Text93);
  std::copy(Bytes102.begin(), Bytes102.end(), b.begin() + kBytes102);
  PutU16(b, kWord114, Word114);
  PutU16(b, kWord116, Word116);
  PutU16(b, kWord118, Word118);
  PutU8(b, kByte120, Byte120);
  PutU8(b, kByte124, Byte124);
  // Text125 and Text142 each take a length byte and 16 characters: 125 + 17 = 142 and 142 + 17 =
  // 159.
  PutString(b, kText125, 16, Text125);
  PutString(b, kText142, 16, Text142);
  PutU8(b, kByte159, Byte159);
  PutU8(b, kByte160, Byte160);
  PutU8(b, kByte161, Byte161);
  PutU8(b, kByte163, Byte163);
  PutU16(b, kWord166, Word166);
  PutU8(b, kByte169, Byte169);
  PutU8(b, kByte172, Byte172);
  PutU16(b, kWord177, Word177);
  PutU16(b, kWord188, Word188);
  PutU16(b, kWord190, Word190);
  PutU16(b, kWord192, Word192);
  PutU32(b, kLong260, Long260);
  PutU8(b, kByte268, Byte268);
  PutU32(b, kLong270, Long270);
  for (size_t c = 0; c < kConferences; ++c) {
    // Offset::kConferences must be qualified, because inside a member function the unqualified
    // name finds the class's kConferences, the entry count, before this enum's offset 284. Entry c
    // starts at 284 + 3c, for example 290 for c = 2.
    size_t at = Offset::kConferences + kEntrySize * c;
    // A negative pointer is stored in two's complement and comes back through GetI16.
    PutU16(b, at, static_cast<uint16_t>(Conferences[c].Pointer));
    PutU8(b, at + 2, Conferences[c].Flags);
  }
  return bytes;
}

TaviUserRecord TaviUserRecord::Decode(std::span<const uint8_t> b) {
  TaviUserRecord t;
  Decode(b, t);
  return t;
}

void TaviUserRecord::Decode(std::span<const uint8_t> b, TaviUserRecord& t) {
  GetString(b, kName, 30, t.Name);
  // NameByte4 is read raw whatever the name's length, so it holds the fourth character when the
  // name has four or more.
  t.NameByte4 = GetU8(b, kNameByte4);
  GetString(b, kText31, 30, t.Text31);
  GetString(b, kText62, 30, t.Text62);
  GetString(b, kText93, 8, t.Text93);
  std::copy_n(b.begin() + kBytes102, 6, t.Bytes102.begin());
  t.Word114 = GetU16(b, kWord114);
  t.Word116 = GetU16(b, kWord116);
  t.Word118 = GetU16(b, kWord118);
  t.Byte120 = GetU8(b, kByte120);
  t.Byte124 = GetU8(b, kByte124);
  GetString(b, kText125, 16, t.Text125);
  GetString(b, kText142, 16, t.Text142);
  t.Byte159 = GetU8(b, kByte159);
  t.Byte160 = GetU8(b, kByte160);
  t.Byte161 = GetU8(b, kByte161);
  t.Byte163 = GetU8(b, kByte163);
  t.Word166 = GetU16(b, kWord166);
  t.Byte169 = GetU8(b, kByte169);
  t.Byte172 = GetU8(b, kByte172);
  t.Word177 = GetU16(b, kWord177);
  t.Word188 = GetU16(b, kWord188);
  t.Word190 = GetU16(b, kWord190);
  t.Word192 = GetU16(b, kWord192);
  t.Long260 = GetU32(b, kLong260);
  t.Byte268 = GetU8(b, kByte268);
  t.Long270 = GetU32(b, kLong270);
  for (size_t c = 0; c < kConferences; ++c) {
    size_t at = Offset::kConferences + kEntrySize * c;
    t.Conferences[c] = {GetI16(b, at), GetU8(b, at + 2)};
  }
}

std::array<uint8_t, 2> TaviUserRecord::MarksOf(std::span<const uint8_t> b) {
  return {GetU8(b, kNameByte4), GetU8(b, kByte169)};
}

}  // namespace pelk
