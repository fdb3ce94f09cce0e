/*
 * Encodes pelkfil.idx as one word pair per area followed by the closing pair, and decodes such
 * bytes back into a FileAreaIndex.
 */
#include "formats/area_index.h"

#include "formats/coding.h"

namespace pelk {

std::vector<uint8_t> FileAreaIndex::Encode() const {
  std::vector<uint8_t> bytes(SizeFor(Areas.size()));
  std::span<uint8_t> b(bytes);
  size_t off = 0;
  for (const AreaRun& run : Areas) {
    PutU16(b, off, run.FirstRecord);
    PutU16(b, off + 2, run.LastRecord);
    off += 4;
  }
  PutU16(b, off, EndRecord);
  PutU16(b, off + 2, ClosingWord);
  return bytes;
}

FileAreaIndex FileAreaIndex::Decode(std::span<const uint8_t> b) {
  FileAreaIndex index;
  // The area count comes from the size alone: 16 bytes give 3 areas, because the last 4 bytes are
  // the closing pair.
  size_t areas = b.size() / 4 - 1;
  index.Areas.resize(areas);
  for (size_t a = 0; a < areas; ++a) {
    index.Areas[a] = {GetU16(b, 4 * a), GetU16(b, 4 * a + 2)};
  }
  index.EndRecord = GetU16(b, 4 * areas);
  index.ClosingWord = GetU16(b, 4 * areas + 2);
  return index;
}

}  // namespace pelk
