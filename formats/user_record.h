// pelkusr.dat and pelkusr.idx. pelkusr.dat holds one record of 219 bytes
// per user; a user's number is the record's position, from 0. Only Name has
// a name of its own; the other fields are known by their offset. Bytes that
// no field below covers are always 0. pelkusr.idx holds one entry of two
// bytes per record, in the same order: bytes 32 and 33 of the record, the
// first two characters of the name as stored.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace pelk {

struct UserRecord {
  static constexpr size_t kSize = 219;

  std::string Name;     // offset 31, at most 30
  std::string Text62;   // at most 8
  std::string Text71;   // at most 30
  std::string Text102;  // at most 30
  std::string Text133;  // at most 16
  std::string Text150;  // at most 16
  std::array<uint8_t, 6> Bytes168{};
  uint16_t Word174 = 0;
  uint16_t Word176 = 0;
  uint16_t Word178 = 0;
  uint16_t Word180 = 0;
  uint16_t Word182 = 0;
  uint16_t Word184 = 0;
  uint8_t Byte186 = 0;
  uint8_t Byte187 = 0;
  uint8_t Byte188 = 0;
  uint8_t Byte189 = 0;
  uint8_t Byte190 = 0;
  uint8_t Byte191 = 0;
  uint8_t Byte192 = 0;
  uint8_t Byte196 = 0;
  uint32_t Long197 = 0;
  uint32_t Long201 = 0;
  uint8_t Byte205 = 0;
  uint16_t Word206 = 0;
  uint8_t Byte208 = 0;
  uint8_t Byte209 = 0;
  uint8_t Byte211 = 0;
  uint16_t Word212 = 0;

  std::array<uint8_t, kSize> Encode() const;
  static UserRecord Decode(std::span<const uint8_t> bytes);
  friend bool operator==(const UserRecord&, const UserRecord&) = default;
};

struct UserIndexEntry {
  static constexpr size_t kSize = 2;
  static constexpr size_t kRecordOffset = 32;  // in the encoded UserRecord

  // The entry of an encoded user record.
  static std::array<uint8_t, kSize> Encode(std::span<const uint8_t> record) {
    return {record[kRecordOffset], record[kRecordOffset + 1]};
  }
};

}  // namespace pelk
