// A whole PT2P run on a TAVI installation in memory made of the input: the
// parts between "####" markers are a patch of the configuration (two bytes
// of offset, then the bytes laid over a valid record with one conference
// and one file area in MAIN\), users.dat, message.00, mtext.00 and fildir.
// The run must end normally, refuse the installation (9) or end with the
// run-time error report whose number is the exit code. Since nothing in
// memory fails from outside, a run that stops must stop before its first
// change; a dry run before it changes nothing and ends as it does.
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/startup.h"
#include "formats/tavi_config.h"
#include "fuzz/support/check.h"
#include "fuzz/support/memory_file_system.h"

namespace {

std::vector<std::string> Parts(const uint8_t* data, size_t size) {
  std::string all(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> parts;
  size_t at = 0;
  for (size_t mark; parts.size() < 4 && (mark = all.find("####", at)) != std::string::npos;
       at = mark + 4) {
    parts.push_back(all.substr(at, mark - at));
  }
  parts.push_back(all.substr(at));
  parts.resize(5);
  return parts;
}

std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

// Every file of the two folders with its contents.
std::map<std::string, std::vector<uint8_t>> Files(pelk::fuzzing::MemoryFileSystem& fs) {
  std::map<std::string, std::vector<uint8_t>> files;
  for (const std::string dir : {"", "MAIN\\"}) {
    for (const std::string& name : fs.Find(dir, "*")) files[dir + name] = *fs.Get(dir + name);
  }
  return files;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto parts = Parts(data, size);
  pelk::TaviConfig base;
  base.MainDir = "MAIN\\";
  base.HighConference = 0;
  base.HighFileArea = 0;
  auto cfg = base.Encode();
  const std::string& patch = parts[0];
  if (patch.size() >= 2) {
    size_t offset = (static_cast<uint8_t>(patch[0]) | static_cast<uint8_t>(patch[1]) << 8) %
                    cfg.size();
    for (size_t i = 2; i < patch.size() && offset < cfg.size(); ++i) {
      cfg[offset++] = static_cast<uint8_t>(patch[i]);
    }
  }
  pelk::fuzzing::MemoryFileSystem fs;
  fs.Put("tavi.cfg", std::vector<uint8_t>(cfg.begin(), cfg.end()));
  fs.Put("MAIN\\users.dat", Bytes(parts[1]));
  fs.Put("MAIN\\message.00", Bytes(parts[2]));
  fs.Put("MAIN\\mtext.00", Bytes(parts[3]));
  fs.Put("MAIN\\fildir", Bytes(parts[4]));

  const auto before = Files(fs);
  std::ostringstream dry_out;
  int dry_code = pelk::RunProgram({"PT2P", "--dry-run", "tavi.cfg"}, fs, dry_out, {});
  FUZZ_CHECK(Files(fs) == before);

  std::ostringstream out;
  int code = pelk::RunProgram({"PT2P", "tavi.cfg"}, fs, out, {});
  std::string text = out.str();
  FUZZ_CHECK(dry_code == code);
  if (code != 0) FUZZ_CHECK(Files(fs) == before);
  if (code == 0 || code == 9) return 0;
  // The report starts a line of its own and names the exit code. The file
  // names it quotes come from the fuzzed configuration and may themselves
  // hold "Runtime error " or line breaks, so look for the line that fits.
  char expected[32];
  std::snprintf(expected, sizeof expected, "Runtime error %03d: ", code);
  bool found = false;
  for (size_t at = text.find(expected); at != std::string::npos && !found;
       at = text.find(expected, at + 1)) {
    found = at == 0 || text[at - 1] == '\n';
  }
  FUZZ_CHECK(found);
  return 0;
}
