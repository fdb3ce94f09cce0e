// TAVI's users.dat: records of 512 bytes, record n being TAVI user number
// n, the number TAVI's message bases refer to users by. Only the fields the
// conversion reads are here; TAVI's meaning of most of them is not known,
// so they are named by their offset. The record ends with one entry of
// three bytes per conference 0 to 75: the user's pointer in the conference
// (a signed word) and a flag byte.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace pelk {

struct TaviConferenceEntry {
  int16_t Pointer = -1;
  uint8_t Flags = 0;  // flag k is bit k
};

struct TaviUserRecord {
  static constexpr size_t kSize = 512;
  static constexpr size_t kConferences = 76;

  std::string Name;  // offset 0, at most 30
  // The byte at offset 4, the name's fourth character position as stored;
  // "/" marks a record that is not taken over. Encode writes it only when
  // the name is shorter than four characters.
  uint8_t NameByte4 = 0;
  std::string Text31;   // at most 30
  std::string Text62;   // at most 30
  std::string Text93;   // at most 8
  std::array<uint8_t, 6> Bytes102{};
  uint16_t Word114 = 0;
  uint16_t Word116 = 0;
  uint16_t Word118 = 0;
  uint8_t Byte120 = 0;
  uint8_t Byte124 = 0;
  std::string Text125;  // at most 16
  std::string Text142;  // at most 16
  uint8_t Byte159 = 0;
  uint8_t Byte160 = 0;
  uint8_t Byte161 = 0;
  uint8_t Byte163 = 0;
  uint16_t Word166 = 0;
  uint8_t Byte169 = 0;  // not 0: a record that is not taken over
  uint8_t Byte172 = 0;
  uint16_t Word177 = 0;
  uint16_t Word188 = 0;
  uint16_t Word190 = 0;
  uint16_t Word192 = 0;
  uint32_t Long260 = 0;
  uint8_t Byte268 = 0;
  uint32_t Long270 = 0;
  std::array<TaviConferenceEntry, kConferences> Conferences{};  // offset 284

  std::array<uint8_t, kSize> Encode() const;
  static TaviUserRecord Decode(std::span<const uint8_t> bytes);
  // Decodes into `t`, whose strings keep their room from record to record.
  static void Decode(std::span<const uint8_t> bytes, TaviUserRecord& t);
  // NameByte4 and Byte169 of an encoded record, without decoding the rest.
  static std::array<uint8_t, 2> MarksOf(std::span<const uint8_t> bytes);
};

}  // namespace pelk
