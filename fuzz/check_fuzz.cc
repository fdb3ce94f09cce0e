// CHECK on any board in memory: the first input byte picks HighConference
// (0 to 2); the rest, split at each two-byte mark F0 0F, gives the bytes of
// the board's files in a fixed order (fewer parts leave the later files
// missing). Whatever the files hold, CHECK ends with 0 or 10 (10 exactly
// when it reports a problem), ends its output with the summary line and
// changes no file.
#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "app/startup.h"
#include "formats/config_record.h"
#include "fuzz/support/check.h"
#include "fuzz/support/memory_file_system.h"

namespace {

const char* const kFiles[] = {
    "MAIN\\pelkusr.dat",  "MAIN\\pelkusr.idx",  "MAIN\\msgusr.000", "MAIN\\msgtext.000",
    "MAIN\\msgheade.000", "MAIN\\msgusr.001",   "MAIN\\msgtext.001", "MAIN\\msgheade.001",
    "pelkbmsg.cfg",       "pelkfil.cfg",        "MAIN\\pelkfil.dat", "MAIN\\pelkfil.idx",
    "pelkutls.jnl",       "pelknode",           "pelkevt",           "pelkstat.1",
    "MAIN\\___usr.001",   "pelkbmsg.tmp",
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  pelk::fuzzing::MemoryFileSystem fs;
  pelk::ConfigRecord config = pelk::ConfigRecord::Initial();
  config.MainDir = "MAIN\\";
  config.HighConference = data[0] % 3;
  auto encoded = config.Encode();
  fs.Put("pelkcfg.1", std::vector<uint8_t>(encoded.begin(), encoded.end()));

  std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
  const uint8_t* at = data + 1;
  const uint8_t* end = data + size;
  for (const char* name : kFiles) {
    if (at > end) break;
    const uint8_t mark[] = {0xF0, 0x0F};
    const uint8_t* next = std::search(at, end, mark, mark + 2);
    files.emplace_back(name, std::vector<uint8_t>(at, next));
    fs.Put(name, files.back().second);
    at = next == end ? end + 1 : next + 2;
  }

  std::ostringstream out;
  const int code = pelk::RunProgram({"CHECK"}, fs, out, {});
  const std::string text = out.str();
  FUZZ_CHECK(code == 0 || code == 10);
  FUZZ_CHECK(!text.empty() && text.back() == '\n');
  const size_t last = text.rfind('\n', text.size() - 2);
  const std::string summary = text.substr(last == std::string::npos ? 0 : last + 1);
  FUZZ_CHECK(summary.rfind("problems: ", 0) == 0);
  FUZZ_CHECK((code == 10) == (summary.rfind("problems: 0,", 0) != 0));
  for (const auto& [name, bytes] : files) FUZZ_CHECK(*fs.Get(name) == bytes);
  return 0;
}
