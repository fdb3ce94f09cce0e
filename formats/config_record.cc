/*
 * Builds, encodes and decodes the converted configuration record, a fixed block of kSize bytes.
 * Initial gives the values a new record starts with. Encode writes every field at a fixed offset,
 * with strings as a length byte followed by their character room, and Decode reads the same
 * offsets back, so the two must change together. The upgrade helpers look up kVersionGroups,
 * either by step letter or by the record size at which a group starts, and copy a group's initial
 * bytes into an older record.
 */
#include "formats/config_record.h"

#include <algorithm>

#include "formats/coding.h"

namespace pelk {

// Fields not set here, such as BbsName, SysopName, MainDir, HighConference, WordD, Reserved951 and
// OptionI, keep the values of a default-constructed ConfigRecord. SetGroupInitialValues copies
// from this record's encoding.
ConfigRecord ConfigRecord::Initial() {
  ConfigRecord r;
  r.Version = "0.28";
  r.OptionA = 0;
  r.OptionB = 1;
  r.BbsBatchFile = "C:\\FD\\DOBBS.BAT";
  r.BimodemProgram = "C:\\GL\\BIMODEM.COM";
  r.DosDir = "C:\\DOS\\";
  r.HmsgDir = "C:\\B\\TP\\PELK\\HMSG\\";
  r.WordListA.fill(0);
  r.WordListB.fill(0);
  r.WordListC.fill(0);
  r.WordListD.fill(0);
  r.WordA = 0;
  r.WordB = 0;
  r.WordC = 0;
  r.OptionC = 1;
  r.OptionD = 0;
  r.OptionE = 4;
  r.OptionF = 3;
  r.OptionG = 5;
  r.OptionH = 3;
  r.OptionJ = 127;
  r.NodeCount = 1;
  r.NodeNumber = 1;
  r.BaudRate = 19200;
  r.OptionK = 0;
  r.OptionL = 0;
  r.ModemInit = "ATZ";
  r.TextA = "";
  r.OptionM = 0;
  r.ByteListA.fill(0);
  r.ByteListB.fill(0);
  r.ByteListC.fill(0);
  r.ShortText = "";
  r.OptionN = 1;
  r.OptionO = 0;
  r.NodeDir = "";
  r.OptionP = 31;
  r.WordE = 0;
  r.ComPortBase = {0x3F8, 0x2F8, 0x3E8, 0x2E8};
  r.OptionQ = 0;
  r.OptionR = 0;
  r.OptionS = 0;
  r.OptionT = 0;
  r.OptionU = 0;
  r.HslinkProgram = "C:\\GL\\HSLINK.EXE";
  r.AdvertFileName = "QRTBOX.FIL";
  r.AdvertText = "Call QRT-Box!";
  r.TextSlots.fill("");
  // All 16 pairs start as {10, 15}, and all 24 table bytes start as 255.
  r.PairTable.fill({10, 15});
  r.ByteTable.fill(255);
  r.WordF = 49;
  r.OptionV = 1;
  r.OptionW = 1;
  r.NodeLocalDir = "C:\\BBS\\N1\\";
  r.OptionX = 60;
  r.OptionY = 5;
  return r;
}

std::array<uint8_t, ConfigRecord::kSize> ConfigRecord::Encode() const {
  const ConfigRecord& r = *this;
  // Value-initialized, so any byte that no field covers is 0.
  std::array<uint8_t, kSize> bytes{};
  std::span<uint8_t> b(bytes);
  // Each string takes 1 + max bytes, and the next field starts right after it: Version's length
  // byte and 4 characters fill bytes 0 to 4, so BbsName starts at 5.
  PutString(b, 0, 4, r.Version);
  PutString(b, 5, 30, r.BbsName);
  PutString(b, 36, 30, r.SysopName);
  PutU16(b, 67, r.HighConference);
  PutU8(b, 69, r.OptionA);
  PutU8(b, 70, r.OptionB);
  PutString(b, 71, 70, r.BbsBatchFile);
  PutString(b, 142, 70, r.BimodemProgram);
  PutString(b, 213, 70, r.PathA);
  PutString(b, 284, 12, r.SplitName);
  PutString(b, 297, 70, r.DosDir);
  PutString(b, 368, 70, r.MainDir);
  PutString(b, 439, 70, r.SplitDir);
  PutString(b, 510, 70, r.PathB);
  PutString(b, 581, 70, r.PathC);
  PutString(b, 652, 70, r.InfoDir);
  PutString(b, 723, 70, r.PathD);
  PutString(b, 794, 70, r.HmsgDir);
  // Each list is 9 words, or 18 bytes, so the four lists start at 865, 883, 901 and 919 and end
  // just before WordA at 937.
  for (int i = 0; i < 9; ++i) PutU16(b, 865 + 2 * i, r.WordListA[i]);
  for (int i = 0; i < 9; ++i) PutU16(b, 883 + 2 * i, r.WordListB[i]);
  for (int i = 0; i < 9; ++i) PutU16(b, 901 + 2 * i, r.WordListC[i]);
  for (int i = 0; i < 9; ++i) PutU16(b, 919 + 2 * i, r.WordListD[i]);
  PutU16(b, 937, r.WordA);
  PutU16(b, 939, r.WordB);
  PutU16(b, 941, r.WordC);
  PutU16(b, 943, r.WordD);
  PutU8(b, 945, r.OptionC);
  PutU8(b, 946, r.OptionD);
  PutU8(b, 947, r.OptionE);
  PutU8(b, 948, r.OptionF);
  PutU8(b, 949, r.OptionG);
  PutU8(b, 950, r.OptionH);
  PutU8(b, 951, r.Reserved951);
  PutU8(b, 952, r.OptionI);
  PutU8(b, 953, r.OptionJ);
  PutU16(b, 954, r.NodeCount);
  PutU16(b, 956, r.NodeNumber);
  PutU16(b, 958, r.BaudRate);
  PutU8(b, 960, r.OptionK);
  PutU8(b, 961, r.OptionL);
  PutString(b, 962, 40, r.ModemInit);
  PutString(b, 1003, 70, r.TextA);
  PutU8(b, 1074, r.OptionM);
  for (int i = 0; i < 9; ++i) PutU8(b, 1075 + 1 * i, r.ByteListA[i]);
  for (int i = 0; i < 9; ++i) PutU8(b, 1084 + 1 * i, r.ByteListB[i]);
  for (int i = 0; i < 9; ++i) PutU8(b, 1093 + 1 * i, r.ByteListC[i]);
  PutString(b, 1102, 8, r.ShortText);
  PutU8(b, 1111, r.OptionN);
  PutU8(b, 1112, r.OptionO);
  PutString(b, 1113, 70, r.NodeDir);
  PutU8(b, 1184, r.OptionP);
  PutU16(b, 1185, r.WordE);
  for (int i = 0; i < 4; ++i) PutU16(b, 1187 + 2 * i, r.ComPortBase[i]);
  PutU8(b, 1195, r.OptionQ);
  PutU8(b, 1196, r.OptionR);
  PutU8(b, 1197, r.OptionS);
  PutU8(b, 1198, r.OptionT);
  PutU8(b, 1199, r.OptionU);
  PutString(b, 1200, 70, r.HslinkProgram);
  PutString(b, 1271, 12, r.AdvertFileName);
  PutString(b, 1284, 70, r.AdvertText);
  // The slots are 41 bytes apart, a length byte plus 40 characters each. Slot 9 starts at 1355 +
  // 369 = 1724 and ends at 1764, just before PairTable at 1765.
  for (int i = 0; i < 10; ++i) PutString(b, 1355 + 41 * i, 40, r.TextSlots[i]);
  // Each pair fills two consecutive bytes, with its first element at 1765 + 2i.
  for (int i = 0; i < 16; ++i) { PutU8(b, 1765 + 2 * i, r.PairTable[i][0]); PutU8(b, 1766 + 2 * i, r.PairTable[i][1]); }
  // The 24 bytes run from 1797 to 1820, and WordF follows at 1821.
  for (int i = 0; i < 24; ++i) PutU8(b, 1797 + i, r.ByteTable[i]);
  PutU16(b, 1821, r.WordF);
  PutU8(b, 1823, r.OptionV);
  PutU8(b, 1824, r.OptionW);
  PutString(b, 1825, 70, r.NodeLocalDir);
  PutU8(b, 1896, r.OptionX);
  PutU8(b, 1897, r.OptionY);
  return bytes;
}

ConfigRecord ConfigRecord::Decode(std::span<const uint8_t> b) {
  ConfigRecord r;
  // Each string read takes the smaller of its length byte and its room.
  r.Version = GetString(b, 0, 4);
  r.BbsName = GetString(b, 5, 30);
  r.SysopName = GetString(b, 36, 30);
  r.HighConference = GetU16(b, 67);
  r.OptionA = GetU8(b, 69);
  r.OptionB = GetU8(b, 70);
  r.BbsBatchFile = GetString(b, 71, 70);
  r.BimodemProgram = GetString(b, 142, 70);
  r.PathA = GetString(b, 213, 70);
  r.SplitName = GetString(b, 284, 12);
  r.DosDir = GetString(b, 297, 70);
  r.MainDir = GetString(b, 368, 70);
  r.SplitDir = GetString(b, 439, 70);
  r.PathB = GetString(b, 510, 70);
  r.PathC = GetString(b, 581, 70);
  r.InfoDir = GetString(b, 652, 70);
  r.PathD = GetString(b, 723, 70);
  r.HmsgDir = GetString(b, 794, 70);
  for (int i = 0; i < 9; ++i) r.WordListA[i] = GetU16(b, 865 + 2 * i);
  for (int i = 0; i < 9; ++i) r.WordListB[i] = GetU16(b, 883 + 2 * i);
  for (int i = 0; i < 9; ++i) r.WordListC[i] = GetU16(b, 901 + 2 * i);
  for (int i = 0; i < 9; ++i) r.WordListD[i] = GetU16(b, 919 + 2 * i);
  r.WordA = GetU16(b, 937);
  r.WordB = GetU16(b, 939);
  r.WordC = GetU16(b, 941);
  r.WordD = GetU16(b, 943);
  r.OptionC = GetU8(b, 945);
  r.OptionD = GetU8(b, 946);
  r.OptionE = GetU8(b, 947);
  r.OptionF = GetU8(b, 948);
  r.OptionG = GetU8(b, 949);
  r.OptionH = GetU8(b, 950);
  r.Reserved951 = GetU8(b, 951);
  r.OptionI = GetU8(b, 952);
  r.OptionJ = GetU8(b, 953);
  r.NodeCount = GetU16(b, 954);
  r.NodeNumber = GetU16(b, 956);
  r.BaudRate = GetU16(b, 958);
  r.OptionK = GetU8(b, 960);
  r.OptionL = GetU8(b, 961);
  r.ModemInit = GetString(b, 962, 40);
  r.TextA = GetString(b, 1003, 70);
  r.OptionM = GetU8(b, 1074);
  for (int i = 0; i < 9; ++i) r.ByteListA[i] = GetU8(b, 1075 + 1 * i);
  for (int i = 0; i < 9; ++i) r.ByteListB[i] = GetU8(b, 1084 + 1 * i);
  for (int i = 0; i < 9; ++i) r.ByteListC[i] = GetU8(b, 1093 + 1 * i);
  r.ShortText = GetString(b, 1102, 8);
  r.OptionN = GetU8(b, 1111);
  r.OptionO = GetU8(b, 1112);
  r.NodeDir = GetString(b, 1113, 70);
  r.OptionP = GetU8(b, 1184);
  r.WordE = GetU16(b, 1185);
  for (int i = 0; i < 4; ++i) r.ComPortBase[i] = GetU16(b, 1187 + 2 * i);
  r.OptionQ = GetU8(b, 1195);
  r.OptionR = GetU8(b, 1196);
  r.OptionS = GetU8(b, 1197);
  r.OptionT = GetU8(b, 1198);
  r.OptionU = GetU8(b, 1199);
  r.HslinkProgram = GetString(b, 1200, 70);
  r.AdvertFileName = GetString(b, 1271, 12);
  r.AdvertText = GetString(b, 1284, 70);
  for (int i = 0; i < 10; ++i) r.TextSlots[i] = GetString(b, 1355 + 41 * i, 40);
  for (int i = 0; i < 16; ++i) r.PairTable[i] = {GetU8(b, 1765 + 2 * i), GetU8(b, 1766 + 2 * i)};
  for (int i = 0; i < 24; ++i) r.ByteTable[i] = GetU8(b, 1797 + i);
  r.WordF = GetU16(b, 1821);
  r.OptionV = GetU8(b, 1823);
  r.OptionW = GetU8(b, 1824);
  r.NodeLocalDir = GetString(b, 1825, 70);
  r.OptionX = GetU8(b, 1896);
  r.OptionY = GetU8(b, 1897);
  return r;
}

// A group whose step is '\0' never matches, so GroupOfStep('\0') returns nullptr.
const VersionGroup* GroupOfStep(char step) {
  for (const auto& g : kVersionGroups) {
    if (g.step != '\0' && g.step == step) return &g;
  }
  return nullptr;
}

// Returns the step of the first group that has a step and whose first offset equals size, that is,
// the group that would begin where a record of that size ends. Returns '\0' when no such group
// exists.
char UpgradeStepFrom(uint64_t size) {
  for (const auto& g : kVersionGroups) {
    if (g.step != '\0' && g.first == size) return g.step;
  }
  return '\0';
}

// Copies bytes from first up to, but not including, size_after of the initial record's encoding
// into the same offsets of bytes. bytes must be at least size_after long, and bytes outside the
// group are left as they are. The initial record is built and encoded again on each call.
void SetGroupInitialValues(const VersionGroup& group, std::span<uint8_t> bytes) {
  const auto initial = ConfigRecord::Initial().Encode();
  std::copy(initial.begin() + group.first, initial.begin() + group.size_after,
            bytes.begin() + group.first);
}

}  // namespace pelk
