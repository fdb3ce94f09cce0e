// SplitDosPath, as SplitDir/SplitName (limits 70 and 12) and FileDir/
// FileName (60 and 12) use it: the parts keep to their limits, the name
// holds no backslash, and a path within the
// limits comes back whole from its two parts.
#include <algorithm>
#include <string>

#include "convert/split_path.h"
#include "fuzz/support/check.h"

namespace {

void Check(const std::string& path, size_t dir_limit, size_t name_limit) {
  pelk::SplitPath s = pelk::SplitDosPath(path, dir_limit, name_limit);
  FUZZ_CHECK(s.dir.size() <= dir_limit);
  FUZZ_CHECK(s.name.size() <= name_limit);
  FUZZ_CHECK(s.name.find('\\') == std::string::npos);
  // The drive ends at the first colon, the folders at the last backslash.
  size_t colon = path.find(':');
  size_t slash = path.find_last_of('\\');
  size_t dir_size = std::max(colon == std::string::npos ? 0 : colon + 1,
                             slash == std::string::npos ? 0 : slash + 1);
  if (dir_size <= dir_limit && path.size() - dir_size <= name_limit) {
    FUZZ_CHECK(s.dir + s.name == path);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string path(reinterpret_cast<const char*>(data), size);
  Check(path, 70, 12);
  Check(path, 60, 12);
  return 0;
}
