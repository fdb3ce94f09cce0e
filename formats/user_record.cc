/*
 * Converts between UserRecord and its 219-byte pelkusr.dat form by writing and reading each field
 * at a fixed offset through the coding.h helpers. Encode and Decode visit the same fields with the
 * same offsets and limits, so a change to one must be made in the other as well.
 */
#include "formats/user_record.h"

#include <algorithm>

#include "formats/coding.h"

namespace pelk {
namespace {
// Each string gets its limit plus one byte: Name at 31 with limit 30 ends before 62, and Text62
// with limit 8 ends before 71. Bytes 0 to 30, byte 167, and bytes 193 to 195, 210 and 214 to 218
// belong to no field.
enum Offset : size_t {
  kName = 31,
  kText62 = 62,
  kText71 = 71,
  kText102 = 102,
  kText133 = 133,
  kText150 = 150,
  kBytes168 = 168,
  kWord174 = 174,
  kWord176 = 176,
  kWord178 = 178,
  kWord180 = 180,
  kWord182 = 182,
  kWord184 = 184,
  kByte186 = 186,
  kByte187 = 187,
  kByte188 = 188,
  kByte189 = 189,
  kByte190 = 190,
  kByte191 = 191,
  kByte192 = 192,
  kByte196 = 196,
  kLong197 = 197,
  kLong201 = 201,
  kByte205 = 205,
  kWord206 = 206,
  kByte208 = 208,
  kByte209 = 209,
  kByte211 = 211,
  kWord212 = 212,
};
}  // namespace

std::array<uint8_t, UserRecord::kSize> UserRecord::Encode() const {
  // Zero-filled first, so that the gaps no field covers come out 0, as pelkusr.dat requires.
  std::array<uint8_t, kSize> bytes{};
  std::span<uint8_t> b(bytes);
  PutString(b, kName, 30, Name);
  PutString(b, kText62, 8, Text62);
  PutString(b, kText71, 30, Text71);
  PutString(b, kText102, 30, Text102);
  PutString(b, kText133, 16, Text133);
  PutString(b, kText150, 16, Text150);
  // Bytes168 fills offsets 168 to 173, ending just before Word174.
  std::copy(Bytes168.begin(), Bytes168.end(), b.begin() + kBytes168);
  PutU16(b, kWord174, Word174);
  PutU16(b, kWord176, Word176);
  PutU16(b, kWord178, Word178);
  PutU16(b, kWord180, Word180);
  PutU16(b, kWord182, Word182);
  PutU16(b, kWord184, Word184);
  PutU8(b, kByte186, Byte186);
  PutU8(b, kByte187, Byte187);
  PutU8(b, kByte188, Byte188);
  PutU8(b, kByte189, Byte189);
  PutU8(b, kByte190, Byte190);
  PutU8(b, kByte191, Byte191);
  PutU8(b, kByte192, Byte192);
  PutU8(b, kByte196, Byte196);
  PutU32(b, kLong197, Long197);
  PutU32(b, kLong201, Long201);
  PutU8(b, kByte205, Byte205);
  PutU16(b, kWord206, Word206);
  PutU8(b, kByte208, Byte208);
  PutU8(b, kByte209, Byte209);
  PutU8(b, kByte211, Byte211);
  PutU16(b, kWord212, Word212);
  return bytes;
}

UserRecord UserRecord::Decode(std::span<const uint8_t> b) {
  // Bytes outside the fields are not read, so nonzero gap bytes in the input become 0 on a later
  // Encode.
  UserRecord r;
  r.Name = GetString(b, kName, 30);
  r.Text62 = GetString(b, kText62, 8);
  r.Text71 = GetString(b, kText71, 30);
  r.Text102 = GetString(b, kText102, 30);
  r.Text133 = GetString(b, kText133, 16);
  r.Text150 = GetString(b, kText150, 16);
  // copy_n reads offsets 168 to 173 without checking the span's length, so b must hold at least
  // 174 bytes; in practice that means a whole record.
  std::copy_n(b.begin() + kBytes168, 6, r.Bytes168.begin());
  r.Word174 = GetU16(b, kWord174);
  r.Word176 = GetU16(b, kWord176);
  r.Word178 = GetU16(b, kWord178);
  r.Word180 = GetU16(b, kWord180);
  r.Word182 = GetU16(b, kWord182);
  r.Word184 = GetU16(b, kWord184);
  r.Byte186 = GetU8(b, kByte186);
  r.Byte187 = GetU8(b, kByte187);
  r.Byte188 = GetU8(b, kByte188);
  r.Byte189 = GetU8(b, kByte189);
  r.Byte190 = GetU8(b, kByte190);
  r.Byte191 = GetU8(b, kByte191);
  r.Byte192 = GetU8(b, kByte192);
  r.Byte196 = GetU8(b, kByte196);
  r.Long197 = GetU32(b, kLong197);
  r.Long201 = GetU32(b, kLong201);
  r.Byte205 = GetU8(b, kByte205);
  r.Word206 = GetU16(b, kWord206);
  r.Byte208 = GetU8(b, kByte208);
  r.Byte209 = GetU8(b, kByte209);
  r.Byte211 = GetU8(b, kByte211);
  r.Word212 = GetU16(b, kWord212);
  return r;
}

}  // namespace pelk
