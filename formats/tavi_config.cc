/*
 * Maps TaviConfig's fields to fixed offsets in the first 8813-byte configuration record. Encode
 * starts from a zeroed buffer, so bytes between fields come out 0. Decode reads each string only
 * up to the room the conversion takes. The conference tables are three parallel arrays indexed by
 * conference number, and the file-area names a fourth, each walked by its own loop. Decode also
 * copies the raw first 20 bytes of each conference name entry, length byte included, into
 * ConferenceNameHeads.
 */
#include "formats/tavi_config.h"

#include <algorithm>

#include "formats/coding.h"

namespace pelk {
namespace {
enum Offset : size_t {
  kBbsName = 6,
  kSysopName = 37,
  kHighConference = 327,
  kHighFileArea = 329,
  kWord331 = 331,
  kFlag333 = 333,
  kMainDir = 339,
  kInfoDir = 400,
  kPathC = 461,
  kSplitPath = 585,
  kPathD = 646,
  kPathA = 970,
  kPathB = 1094,
  // 76 entries of 31 bytes end at 1225 + 2356 = 3581, where the flags begin.
  kConferenceNames = 1225,  // 31 bytes per conference
  kConferenceFlags = 3581,  // 1 byte per conference
  kConferenceWords = 3733,  // 2 bytes per conference
  // 76 two-byte words from 3733 end at 3733 + 152 = 3885; the 158 name entries of 31 bytes that
  // follow end at 8783, inside kSize.
  kFileAreaNames = 3885,    // 31 bytes per area
};
// A length byte followed by room for 30 characters.
constexpr size_t kNameEntry = 31;
}  // namespace

std::array<uint8_t, TaviConfig::kSize> TaviConfig::Encode() const {
  std::array<uint8_t, kSize> bytes{};
  std::span<uint8_t> b(bytes);
  PutString(b, kBbsName, 30, BbsName);
  PutString(b, kSysopName, 30, SysopName);
  PutU16(b, kHighConference, HighConference);
  PutU16(b, kHighFileArea, HighFileArea);
  PutU16(b, kWord331, Word331);
  PutU8(b, kFlag333, Flag333);
  PutString(b, kMainDir, 60, MainDir);
  PutString(b, kInfoDir, 60, InfoDir);
  PutString(b, kPathC, 70, PathC);
  PutString(b, kSplitPath, 60, SplitPath);
  PutString(b, kPathD, 70, PathD);
  PutString(b, kPathA, 70, PathA);
  PutString(b, kPathB, 70, PathB);
  for (size_t c = 0; c < kConferences; ++c) {
    PutString(b, kConferenceNames + kNameEntry * c, 30, ConferenceNames[c]);
    PutU8(b, kConferenceFlags + c, ConferenceFlags[c]);
    PutU16(b, kConferenceWords + 2 * c, ConferenceWords[c]);
  }
  for (size_t a = 0; a < kFileAreas; ++a) {
    PutString(b, kFileAreaNames + kNameEntry * a, 30, FileAreaNames[a]);
  }
  return bytes;
}

TaviConfig TaviConfig::Decode(std::span<const uint8_t> b) {
  TaviConfig t;
  t.BbsName = GetString(b, kBbsName, 30);
  t.SysopName = GetString(b, kSysopName, 30);
  t.HighConference = GetU16(b, kHighConference);
  t.HighFileArea = GetU16(b, kHighFileArea);
  t.Word331 = GetU16(b, kWord331);
  t.Flag333 = GetU8(b, kFlag333);
  t.MainDir = GetString(b, kMainDir, 60);
  t.InfoDir = GetString(b, kInfoDir, 60);
  t.PathC = GetString(b, kPathC, 70);
  t.SplitPath = GetString(b, kSplitPath, 60);
  t.PathD = GetString(b, kPathD, 70);
  t.PathA = GetString(b, kPathA, 70);
  t.PathB = GetString(b, kPathB, 70);
  for (size_t c = 0; c < kConferences; ++c) {
    size_t entry = kConferenceNames + kNameEntry * c;
    t.ConferenceNames[c] = GetString(b, entry, 30);
    // The copy starts at the entry's first byte, so the head keeps the stored length byte and the
    // bytes after it unchanged, even when GetString reads the entry differently.
    std::copy_n(b.begin() + entry, kNameHeadSize, t.ConferenceNameHeads[c].begin());
    t.ConferenceFlags[c] = GetU8(b, kConferenceFlags + c);
    t.ConferenceWords[c] = GetU16(b, kConferenceWords + 2 * c);
  }
  for (size_t a = 0; a < kFileAreas; ++a) {
    t.FileAreaNames[a] = GetString(b, kFileAreaNames + kNameEntry * a, 30);
  }
  return t;
}

}  // namespace pelk
