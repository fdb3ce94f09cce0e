// The system configuration record: the settings of one node, one record of
// 1898 bytes in a file "pelkcfg." followed by a suffix. Older layouts are
// shorter; each version that changed the layout appended a group of fields,
// listed in kVersionGroups with the upgrade step letter that adds it.
// Encode/Decode convert the whole record; Initial() is a record with every
// constant initial value set (the fields taken over from a TAVI
// installation are left empty).
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace pelk {

struct ConfigRecord {
  static constexpr size_t kSize = 1898;

  std::string Version;
  std::string BbsName;
  std::string SysopName;
  uint16_t HighConference = 0;
  uint8_t OptionA = 0;
  uint8_t OptionB = 0;
  std::string BbsBatchFile;
  std::string BimodemProgram;
  std::string PathA;
  std::string SplitName;
  std::string DosDir;
  std::string MainDir;
  std::string SplitDir;
  std::string PathB;
  std::string PathC;
  std::string InfoDir;
  std::string PathD;
  std::string HmsgDir;
  std::array<uint16_t, 9> WordListA{};  // entry i (from 1) is element i - 1
  std::array<uint16_t, 9> WordListB{};  // entry i (from 1) is element i - 1
  std::array<uint16_t, 9> WordListC{};  // entry i (from 1) is element i - 1
  std::array<uint16_t, 9> WordListD{};  // entry i (from 1) is element i - 1
  uint16_t WordA = 0;
  uint16_t WordB = 0;
  uint16_t WordC = 0;
  uint16_t WordD = 0;
  uint8_t OptionC = 0;
  uint8_t OptionD = 0;
  uint8_t OptionE = 0;
  uint8_t OptionF = 0;
  uint8_t OptionG = 0;
  uint8_t OptionH = 0;
  uint8_t Reserved951 = 0;  // no command reads or writes it
  uint8_t OptionI = 0;
  uint8_t OptionJ = 0;
  uint16_t NodeCount = 0;
  uint16_t NodeNumber = 0;
  uint16_t BaudRate = 0;
  uint8_t OptionK = 0;
  uint8_t OptionL = 0;
  std::string ModemInit;
  std::string TextA;
  uint8_t OptionM = 0;
  std::array<uint8_t, 9> ByteListA{};  // entry i (from 1) is element i - 1
  std::array<uint8_t, 9> ByteListB{};  // entry i (from 1) is element i - 1
  std::array<uint8_t, 9> ByteListC{};  // entry i (from 1) is element i - 1
  std::string ShortText;
  uint8_t OptionN = 0;
  uint8_t OptionO = 0;
  std::string NodeDir;
  uint8_t OptionP = 0;
  uint16_t WordE = 0;
  std::array<uint16_t, 4> ComPortBase{};  // entry i (from 1) is element i - 1
  uint8_t OptionQ = 0;
  uint8_t OptionR = 0;
  uint8_t OptionS = 0;
  uint8_t OptionT = 0;
  uint8_t OptionU = 0;
  std::string HslinkProgram;
  std::string AdvertFileName;
  std::string AdvertText;
  std::array<std::string, 10> TextSlots;
  std::array<std::array<uint8_t, 2>, 16> PairTable{};
  std::array<uint8_t, 24> ByteTable{};
  uint16_t WordF = 0;
  uint8_t OptionV = 0;
  uint8_t OptionW = 0;
  std::string NodeLocalDir;
  uint8_t OptionX = 0;
  uint8_t OptionY = 0;

  static ConfigRecord Initial();
  std::array<uint8_t, kSize> Encode() const;
  // `bytes` holds at least kSize bytes.
  static ConfigRecord Decode(std::span<const uint8_t> bytes);
  friend bool operator==(const ConfigRecord&, const ConfigRecord&) = default;
};

// A group of fields added by one layout change: the bytes from `first` to
// `size_after` - 1. `step` is the upgrade letter that adds it ('\0' for the
// oldest layout, which no step produces).
struct VersionGroup {
  char step;
  const char* since;
  size_t first;
  size_t size_after;
};

inline constexpr std::array<VersionGroup, 9> kVersionGroups = {{
    {'\0', "0.06", 0, 958},
    {'A', "0.07", 958, 1003},
    {'B', "0.08", 1003, 1102},
    {'C', "0.12", 1102, 1113},
    {'D', "0.14", 1113, 1185},
    {'E', "0.15", 1185, 1200},
    {'F', "0.18", 1200, 1355},
    {'G', "0.22", 1355, 1825},
    {'H', "0.25", 1825, 1898},
}};

// The group that upgrade step `step` ('A' to 'H') adds, or nullptr.
const VersionGroup* GroupOfStep(char step);
// The upgrade step whose source layout is `size` bytes long ('A' for 958
// ... 'H' for 1825), or '\0' for any other size.
char UpgradeStepFrom(uint64_t size);

// Sets the fields of one group to their initial values in the encoded
// record `bytes` (at least group.size_after bytes); no other byte changes.
void SetGroupInitialValues(const VersionGroup& group, std::span<uint8_t> bytes);

// Path of a file in a directory field: the field's text followed directly
// by the name.
inline std::string InDir(const std::string& dir, const std::string& name) {
  return dir + name;
}

}  // namespace pelk
