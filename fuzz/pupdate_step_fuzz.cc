// PUPDATE's step selection and upgrade on a board in memory: the input
// gives the command line's letter parameter (up to the first 0 byte) and
// then the bytes of pelkcfg.1. A letter other than A to H (either case)
// ends with 15 and no file changed; a file of another size than the step
// reads is left alone (16); otherwise the file is the step's size, its old
// bytes kept in front.
#include <algorithm>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "app/startup.h"
#include "formats/config_record.h"
#include "fuzz/support/check.h"
#include "fuzz/support/memory_file_system.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const uint8_t* zero = static_cast<const uint8_t*>(std::memchr(data, 0, size));
  if (zero == nullptr) return 0;
  std::string letter(reinterpret_cast<const char*>(data), zero - data);
  std::vector<uint8_t> old(zero + 1, data + size);

  pelk::fuzzing::MemoryFileSystem fs;
  fs.Put("pelkcfg.1", old);
  std::ostringstream out;
  int code = pelk::RunProgram({"PUPDATE", letter}, fs, out, {});
  const std::vector<uint8_t>& now = *fs.Get("pelkcfg.1");

  bool valid = letter.size() == 1 && ((letter[0] >= 'A' && letter[0] <= 'H') ||
                                      (letter[0] >= 'a' && letter[0] <= 'h'));
  if (!valid) {
    FUZZ_CHECK(code == 15);
    FUZZ_CHECK(out.str() == "Invalid command line.\n");
    FUZZ_CHECK(now == old);
    return 0;
  }
  const pelk::VersionGroup& group = *pelk::GroupOfStep(letter[0] & ~0x20);
  if (old.size() != group.first) {
    FUZZ_CHECK(code == 16);
    FUZZ_CHECK(now == old);
    return 0;
  }
  FUZZ_CHECK(code == 0);
  FUZZ_CHECK(now.size() == group.size_after);
  FUZZ_CHECK(std::equal(old.begin(), old.end(), now.begin()));
  return 0;
}
