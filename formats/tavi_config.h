// TAVI's configuration file, as the conversion reads it: records of 8813
// bytes of which only the first is read, and of that only the fields below.
// Strings are length-prefixed; where TAVI's room for a string is wider than
// what the conversion takes, Decode keeps only the characters it takes.
// TAVI's tables have room for conferences 0 to 75 and file areas 0 to 157.
// The conference names are also kept as stored (the head of 20 bytes that
// the conference user-pointer files copy unchanged); Encode writes the names
// from ConferenceNames and ignores ConferenceNameHeads.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace pelk {

struct TaviConfig {
  static constexpr size_t kSize = 8813;
  static constexpr size_t kConferences = 76;  // conferences 0 to 75
  static constexpr size_t kFileAreas = 158;   // file areas 0 to 157
  static constexpr size_t kNameHeadSize = 20;

  std::string BbsName;          // offset 6, at most 30
  std::string SysopName;        // offset 37, at most 30 taken
  uint16_t HighConference = 0;  // offset 327
  uint16_t HighFileArea = 0;    // offset 329
  uint16_t Word331 = 0;         // becomes WordD
  uint8_t Flag333 = 0;          // becomes OptionI
  std::string MainDir;          // offset 339, at most 60
  std::string InfoDir;          // offset 400, at most 60
  std::string PathC;            // offset 461, at most 70 taken
  std::string SplitPath;        // offset 585, at most 60: drive, folders, name
  std::string PathD;            // offset 646, at most 70 taken
  std::string PathA;            // offset 970, at most 70 taken
  std::string PathB;            // offset 1094, at most 70 taken
  std::array<std::string, kConferences> ConferenceNames;  // at most 30 each
  std::array<std::array<uint8_t, kNameHeadSize>, kConferences> ConferenceNameHeads{};
  std::array<uint8_t, kConferences> ConferenceFlags{};
  std::array<uint16_t, kConferences> ConferenceWords{};
  std::array<std::string, kFileAreas> FileAreaNames;  // at most 30 each

  std::array<uint8_t, kSize> Encode() const;
  // `bytes` holds at least kSize bytes.
  static TaviConfig Decode(std::span<const uint8_t> bytes);
};

}  // namespace pelk
