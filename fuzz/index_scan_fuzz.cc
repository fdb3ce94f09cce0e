// The start-up's one-pass index rebuild against the per-area scan, on a
// board in memory: the first byte gives the number of file areas (lines of
// pelkfil.cfg), each further pair of bytes the area number of one record of
// pelkfil.dat (kept small, so that runs and repeats are common).
#include <sstream>
#include <vector>

#include "common/context.h"
#include "common/file_area_index.h"
#include "formats/area_index.h"
#include "formats/config_record.h"
#include "formats/file_record.h"
#include "fuzz/support/check.h"
#include "fuzz/support/memory_file_system.h"
#include "platform/dos_error.h"

namespace {

constexpr uint16_t kNone = 65535;

// For each area the first run of its records, as the index describes it.
std::vector<uint16_t> Reference(const std::vector<uint16_t>& dat, size_t areas) {
  std::vector<uint16_t> words;
  uint16_t end_record = 0;
  for (size_t a = 0; a < areas; ++a) {
    size_t first = 0;
    while (first < dat.size() && dat[first] != a) ++first;
    if (first == dat.size()) {
      words.insert(words.end(), {kNone, kNone});
      continue;
    }
    size_t last = first;
    while (last + 1 < dat.size() && dat[last + 1] == a) ++last;
    words.push_back(static_cast<uint16_t>(first));
    words.push_back(static_cast<uint16_t>(last));
    end_record = std::max<uint16_t>(end_record, static_cast<uint16_t>(last + 1));
  }
  words.push_back(end_record);
  words.push_back(kNone);
  return words;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const size_t areas = data[0] % 40;
  std::vector<uint16_t> dat;
  std::vector<uint8_t> dat_bytes;
  for (size_t i = 1; i + 1 < size; i += 2) {
    // Mostly areas near the list, now and then any word.
    uint16_t area = data[i] == 0xFF ? static_cast<uint16_t>(data[i + 1] << 8 | data[i])
                                    : static_cast<uint16_t>(data[i + 1] % 48);
    dat.push_back(area);
    pelk::FileRecord r;
    r.AreaNumber = area;
    auto e = r.Encode();
    dat_bytes.insert(dat_bytes.end(), e.begin(), e.end());
  }
  pelk::fuzzing::MemoryFileSystem fs;
  std::string list;
  for (size_t a = 0; a < areas; ++a) list += "Area\r\n";
  fs.Put("pelkfil.cfg", list);
  fs.Put("MAIN\\pelkfil.dat", std::move(dat_bytes));
  std::ostringstream out;
  pelk::Context ctx(fs, out, {});
  ctx.config = pelk::ConfigRecord::Initial();
  ctx.config.MainDir = "MAIN\\";
  pelk::RebuildFileAreaIndex(ctx, true);
  const std::vector<uint8_t>* index = fs.Get("MAIN\\pelkfil.idx");
  FUZZ_CHECK(index != nullptr);
  FUZZ_CHECK(index->size() == pelk::FileAreaIndex::SizeFor(areas));
  std::vector<uint16_t> words;
  for (size_t i = 0; i + 1 < index->size(); i += 2) {
    words.push_back(static_cast<uint16_t>((*index)[i] | (*index)[i + 1] << 8));
  }
  FUZZ_CHECK(words == Reference(dat, areas));
  return 0;
}
