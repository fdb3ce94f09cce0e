// pelkfil.idx, the file-area index: for each file area a (a line of
// pelkfil.cfg) the numbers of the first and the last record of its run in
// pelkfil.dat, as a pair of 16-bit words (low byte first) at offset 4a;
// 65535 in both when the area has no run. A closing pair follows: EndRecord
// (one more than the highest indexed last record, 0 when none) and 65535.
// The file is 4 * (areas + 1) bytes; record numbers are words, so the index
// addresses records 0 to 65534 only.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace pelk {

struct AreaRun {
  static constexpr uint16_t kNoRecord = 65535;
  uint16_t FirstRecord = kNoRecord;
  uint16_t LastRecord = kNoRecord;
  friend bool operator==(const AreaRun&, const AreaRun&) = default;
};

struct FileAreaIndex {
  static constexpr uint16_t kClosingWord = 65535;
  // Highest number of pelkfil.dat records the index can address.
  static constexpr uint32_t kMaxRecords = 65535;

  std::vector<AreaRun> Areas;
  uint16_t EndRecord = 0;
  uint16_t ClosingWord = kClosingWord;

  // Size in bytes of the index of `area_count` areas.
  static constexpr uint64_t SizeFor(uint64_t area_count) { return 4 * (area_count + 1); }

  std::vector<uint8_t> Encode() const;
  // `bytes` is a whole index: a multiple of 4 bytes, at least 4.
  static FileAreaIndex Decode(std::span<const uint8_t> bytes);
  friend bool operator==(const FileAreaIndex&, const FileAreaIndex&) = default;
};

}  // namespace pelk
